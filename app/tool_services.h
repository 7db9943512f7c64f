// The calibration, diagnostics and manufacturing tools behind the shell's commands: the
// flow-rate, sound-speed and output calibrations, the frequency output test, the transmit
// waveform sheet, the target diagnostics window (made on its first show with the main window
// as its owner), the manufacturing station (modeless, owned by the main window) with the
// desktop's bell for its tones, and the Kavix auto-initialization wizard; and the
// linearization-unit check of the file manager.
#pragma once

struct ShellServices;

// Installs the tools for the life of the program; undone by RemoveToolServices.
void InstallToolServices(ShellServices& services);
void RemoveToolServices();
