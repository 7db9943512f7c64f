// Installs the calibration tools' entries of the shell services.
#pragma once

struct ShellServices;

void InstallToolServices(ShellServices& services);
