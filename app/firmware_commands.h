// The main frame's firmware commands: "Upgrade Software..." through the firmware loader
// library and "Target Clone..." into a code file or a HEX file.
#pragma once

#include <string>

struct ShellServices;

void InstallFirmwareServices(ShellServices& services);

// The remote firmware command: loads the code file unattended (no owner window) at the
// bridge's default options; true when the loader reports success. Runs on the
// user-interface thread; false without an instrument or the loader library.
bool InstallFirmwareUnattended(const std::string& path);
