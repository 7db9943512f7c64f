// The objects the program offers the libraries in its process (config/quorin_link_objects.h)
// and the factory behind its CreateObjImpl export. Objects hold nothing of the program:
// each call reaches the program-wide instrument data object, settings and windows.
#pragma once

#include <cstdint>

#include "comm/flash_file_record.h"
#include "config/quorin_link_objects.h"
#include "platform/com.h"

class CQuorinLinkObjComm final : public platform::RefCountedImpl<IQuorinLinkObjComm> {
 public:
  std::int32_t IsDisconnected() override;
  HRESULT SetupConnection() override;
};

// Building a transmit waveform gives the default bursts at the frequency asked for; editing
// one runs the transmit waveform sheet over the active window (null when cancelled, or in
// a build without the sheet).
class CQuorinLinkObjTxWaveform final : public platform::RefCountedImpl<IQuorinLinkObjTxWaveform> {
 public:
  FlashFileRecord* CreateTxWaveform(std::int32_t waveformType) override;
  FlashFileRecord* EditTxWaveform(const FlashFileRecord* start) override;
  HRESULT FreeBuffer(void** buffer) override;

 private:
  FlashFileRecordPtr last_;  // the last record handed out
};

class CQuorinSpecialFeatures final : public platform::RefCountedImpl<IQuorinSpecialFeatures> {
 public:
  HRESULT GetSpecialFeatures(QuorinSpecialFeatureSet* set) override;
  HRESULT GetFeatureText(const char* text, char* buffer, std::uint32_t size) override;
};

// What CreateObjImpl answers (config/quorin_link_objects.h).
HRESULT CreateQuorinLinkObject(std::int32_t type, IQuorinLinkObjBase** out);
