// The objects the program hands to the libraries running in its process through its one
// export, CreateObjImpl: communication state and set-up (type 1), the transmit-waveform
// tools (type 2) and the special-feature options (type 3). Declared once for the program
// that serves them and the plug-ins that use them.
//
// Objects are reference counted (a new object holds one reference, Release deletes it at
// zero) and every call of the factory makes a new one. Slots keep their order; callers
// use the names only.
#pragma once

#include <cstdint>

#include "comm/flash_file_record.h"
#include "platform/com.h"
#include "platform/hresult.h"

struct IQuorinLinkObjBase {
  virtual ULONG AddRef() = 0;   // the new count
  virtual ULONG Release() = 0;  // the new count; the object is gone at 0

 protected:
  virtual ~IQuorinLinkObjBase() = default;
};

struct IQuorinLinkObjComm : IQuorinLinkObjBase {
  // 1 when the last exchange with the instrument failed or there is no connection, else 0.
  virtual std::int32_t IsDisconnected() = 0;
  // Runs the communication set-up over the active window: 1 when the operator did not
  // confirm; after OK 0 when the connection was reopened with the stored port and baud
  // rate, E_FAIL when not.
  virtual HRESULT SetupConnection() = 0;

 protected:
  ~IQuorinLinkObjComm() override = default;
};

struct IQuorinLinkObjTxWaveform : IQuorinLinkObjBase {
  // A transmit-waveform record (file 12) built for `waveformType`, or null. The record
  // belongs to the object: valid until its next Create or Edit, or its release.
  virtual FlashFileRecord* CreateTxWaveform(std::int32_t waveformType) = 0;
  // The record after the operator edited `start` (null: the instrument's own), or null
  // when cancelled; owned by the object as above.
  virtual FlashFileRecord* EditTxWaveform(const FlashFileRecord* start) = 0;
  // Frees a block of the C heap that *buffer designates and sets *buffer to null; a record
  // the object itself handed out is only forgotten by the caller, never freed. 0.
  virtual HRESULT FreeBuffer(void** buffer) = 0;

 protected:
  ~IQuorinLinkObjTxWaveform() override = default;
};

// The program's feature options, three 32-bit fields in this order.
struct QuorinSpecialFeatureSet {
  std::int32_t channelMenu = 0;      // "ChannelMenu" of QuorinLink.ini, 0 when absent
  std::int32_t setpointFeature = 0;  // programmable set points
  std::int32_t enableMassUnits = 0;  // mass units offered
};
static_assert(sizeof(QuorinSpecialFeatureSet) == 12);

struct IQuorinSpecialFeatures : IQuorinLinkObjBase {
  // Fills the set: 0, or E_FAIL for a null set.
  virtual HRESULT GetSpecialFeatures(QuorinSpecialFeatureSet* set) = 0;
  // The program's text for `text` (the text itself), with its terminator, in a buffer of
  // `size` bytes: 0; E_POINTER for a null text or buffer;
  // HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) (and the part that fits, terminated) when it is
  // too small.
  virtual HRESULT GetFeatureText(const char* text, char* buffer, std::uint32_t size) = 0;

 protected:
  ~IQuorinSpecialFeatures() override = default;
};

enum QuorinLinkObjType : std::int32_t {
  kQuorinLinkObjComm = 1,
  kQuorinLinkObjTxWaveform = 2,
  kQuorinLinkObjSpecialFeatures = 3,
};

// The program's export: E_POINTER for a null out (nothing else happens), E_INVALIDARG for
// another type and E_OUTOFMEMORY with *out null; else 0 and *out holds the one reference.
extern "C" {
using QuorinLinkCreateObjFn = HRESULT(std::int32_t type, IQuorinLinkObjBase** out);
}
inline constexpr char kQuorinLinkCreateObjExport[] = "CreateObjImpl";
