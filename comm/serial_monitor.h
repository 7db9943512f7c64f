// The link to the serial monitor control, a separately loaded library that shows the
// instrument traffic in a small window and can stop, start and single-step the polling.
// The control is created by class id; when its library is absent, creation fails cleanly
// and the monitor is simply not offered.
#pragma once

#include "comm/monitor_interfaces.h"

// The monitor can be offered: its creation has not failed and the worker exists.
bool IsSerialMonitorAvailable();
// The monitor is held and its window is open.
bool IsSerialMonitorShown();
// Creates the control on first use (a failure makes it unavailable for the run); with show
// set registers the worker as its remote control; then opens or closes its window.
void ShowSerialMonitor(bool show);

// For the worker's traces: the monitor when it is held and open, else empty.
platform::BaseT<IMonitorWindow2> OpenSerialMonitor();
// Whether a monitor is held at all, without a lock: the worker's look at every exchange.
bool IsSerialMonitorHeld();
// Lets go of the monitor (the last worker's destructor) and makes it available again.
void ReleaseSerialMonitor();
// Points a held monitor's remote control at another worker.
void RetargetSerialMonitor(IScanRemoteControl* sink);
