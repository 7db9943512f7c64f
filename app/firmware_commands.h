// The main frame's firmware commands: "Upgrade Software..." through the firmware loader
// library and "Target Clone..." into a code file or a HEX file.
#pragma once

struct ShellServices;

void InstallFirmwareServices(ShellServices& services);
