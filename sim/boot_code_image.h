// The simulator's boot code: the image its ROM boot loader accepts, as the "BootLoader"
// stream of a code file. The program's code file template carries it by default, so that a
// flash clone loads into the simulator end to end; a real instrument needs its maker's.
#pragma once

#include <filesystem>

#include "toolkit/code_file.h"

namespace sim {

codefile::CodeBlock BootCodeImage();
// A compound file holding only the "BootLoader" stream (the code file template).
void WriteBootTemplate(const std::filesystem::path& path, const codefile::ScrambleKey& key);

}  // namespace sim
