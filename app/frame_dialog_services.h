// The main window's own dialogs as ShellServices entries: the program options, the
// advanced program options and the communication set-up.
#pragma once

struct ShellServices;

void InstallFrameDialogServices(ShellServices& services);
