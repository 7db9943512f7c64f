// The link to the serial monitor control, a separately loaded library that shows the
// instrument traffic in a small window and can stop, start and single-step the polling.
// The control is created by class id; when its library is absent, creation fails cleanly
// and the monitor is simply not offered.
#pragma once

#include <cstdint>

#include "platform/com.h"

// The monitor window the control offers. Texts are UTF-8. Called on the communication
// worker thread (traces) and the user-interface thread (showing).
struct IMonitorWindow2 : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{73E26CC8-A703-11D2-9522-00A0C92C1FDA}");
  virtual HRESULT get_Open(std::int32_t* open) = 0;
  virtual HRESULT put_Open(std::int32_t open) = 0;
  // Appends one line of text to the trace.
  virtual HRESULT Puts(const char* text) = 0;
  // Appends one frame as a labelled dump ("TX-> ", "RX-> ").
  virtual HRESULT PutData(const char* prefix, const std::uint8_t* bytes, std::int32_t count) = 0;
  // Registers the remote-control sink, which answers IScanRemoteControl.
  virtual HRESULT SetRemoteControl(IUnknown* sink) = 0;
  virtual HRESULT SetTitle(const char* text) = 0;

 protected:
  ~IMonitorWindow2() = default;
};

// What the monitor calls back on the communication worker: stop, start and single-step.
// The monitor control knows it as _IScanRemoteControl; the interface id is what binds the
// two, and a name with a leading underscore and capital is reserved in C++.
struct IScanRemoteControl : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{34553D78-A704-11D2-9522-00A0C92C1FDA}");
  virtual HRESULT get_ScanEnable(std::int32_t* enable) = 0;
  virtual HRESULT put_ScanEnable(std::int32_t enable) = 0;
  virtual HRESULT ScanStep() = 0;

 protected:
  ~IScanRemoteControl() = default;
};

// The monitor control's class id.
constexpr CLSID kSerialMonitorClsid =
    platform::MakeGuid("{3267198E-CD11-11D0-8256-444553540000}");

// The monitor can be offered: its creation has not failed and the worker exists.
bool IsSerialMonitorAvailable();
// The monitor is held and its window is open.
bool IsSerialMonitorShown();
// Creates the control on first use (a failure makes it unavailable for the run); with show
// set registers the worker as its remote control; then opens or closes its window.
void ShowSerialMonitor(bool show);

// For the worker's traces: the monitor when it is held and open, else empty.
platform::BaseT<IMonitorWindow2> OpenSerialMonitor();
// Lets go of the monitor (the last worker's destructor) and makes it available again.
void ReleaseSerialMonitor();
// Points a held monitor's remote control at another worker.
void RetargetSerialMonitor(IScanRemoteControl* sink);
