// Runs a harness under a German locale when the machine has one, as the Qt shell runs under
// the user's: number text that leans on the process locale ("1,5") then breaks the round
// trips the harnesses check.
#pragma once

namespace fuzz {

void UseForeignLocale();

}  // namespace fuzz
