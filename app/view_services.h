// The live views' windows behind the shell's factories: the A/D tabs, the A/D and history
// spectrum panels, the PID panel and the snapshot panels; and the rule that commands which
// talk to the instrument stay disabled while a loaded snapshot is shown in place of it.
#pragma once

struct ShellServices;

void InstallViewServices(ShellServices& services);

// False while the load panel shows a snapshot: the views then hold another instrument's
// data, and a download or reset would act on the connected one by what it shows.
bool IsLiveInstrumentShown();
