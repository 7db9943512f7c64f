// The launcher's failure message: on standard error always, and as an error box without
// owner when a display is there to show it.
#pragma once

void ShowLaunchFailure(int argc, char** argv);
