// The interfaces between the serial-monitor control (the library Dovrel) and its host: the
// monitor window and its protocol events, offered by the control, and the remote control of
// the host's polling, offered by the host. The slot orders are the binary contract between
// the two; both sides include this header.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/reg_free_activation.h"

// The monitor window the control offers. Texts are 8-bit. Free-threaded: the host calls it
// from its communication worker and its user-interface thread.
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

// Kinds of protocol events; the receive kinds sit in the low 16 bits, the transmit kinds
// in the high ones.
enum tagCOM_PROT_EVTYPE : std::uint32_t {
  CPE_TYPE_NONE = 0,
  CPE_TYPE_RX = 0x0000FFFF,
  CPE_TYPE_RX_OK = 1,
  CPE_TYPE_RX_TIMEOUT = 2,
  CPE_TYPE_RX_ERR_CRC = 4,
  CPE_TYPE_RX_BUFOVFLOW = 8,
  CPE_TYPE_TX = 0xFFFF0000,
  CPE_TYPE_TX_OK = 0x10000,
  CPE_TYPE_TX_ERR = 0x20000,
  CPE_TYPE_TX_BUFOVFLOW = 0x40000,
};

struct tagCOM_PROT_EVENT {
  std::uint32_t eveType = CPE_TYPE_NONE;  // a tagCOM_PROT_EVTYPE
  std::int16_t nDataSize = 0;
  const std::uint8_t* pData = nullptr;  // the frame's bytes
};

// One frame that went over the line, with its outcome, for counting and showing.
struct IProtocolEvent : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{83468C21-C2CC-11D0-8256-E591BA495E19}");
  virtual HRESULT OnConnect(const tagCOM_PROT_EVENT* event) = 0;

 protected:
  ~IProtocolEvent() = default;
};

// What the monitor calls back on the host: stop, start and single-step its polling.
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
constexpr CLSID kSerialMonitorClsid = platform::kMonitorWindowClsid;
