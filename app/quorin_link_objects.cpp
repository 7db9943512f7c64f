/*
 * Implements the objects handed to other libraries through CreateQuorinLinkObject, which picks the
 * class by type number. The connection and feature objects keep no state and consult the program's
 * data manager, settings and ini file on each call. The waveform object differs in owning the last
 * record it returned, which ties its three methods together.
 */
#include "app/quorin_link_objects.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "app/shell_services.h"
#include "comm/modbus_thread.h"
#include "comm/target_data_mgr.h"
#include "platform/ini_file.h"
#include "platform/util_object.h"
#include "toolkit/sys_settings.h"
#include "tools/tx_waveform.h"

namespace {

constexpr const char* kIniSection = "Configuration";

int IniValue(const char* key, int defaultValue) {
  // The value as the Win32 call gives it: unsigned, so -1 comes back as 0xFFFFFFFF.
  return static_cast<int>(
      platform::IniFile(ProgramIniPath()).GetPrivateProfileInt(kIniSection, key, defaultValue));
}

}  // namespace

std::int32_t CQuorinLinkObjComm::IsDisconnected() {
  const CTargetDataMgr* data = GetTargetDataMgr();
  // No data manager or no worker counts as disconnected.
  const CModbusThread* worker = data ? data->Worker() : nullptr;
  return !worker || worker->IsDisconnected() ? 1 : 0;
}

HRESULT CQuorinLinkObjComm::SetupConnection() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  // Returns 1 when the setup is not offered or does not report success. SUCCEEDED accepts that
  // value, so a caller must compare with S_OK to know that a connection was made.
  if (!services || !services->runCommSetup || !services->runCommSetup()) return 1;
  // Read after the setup has returned, so that Connect gets the port and rate then in force.
  const CSysSettings& settings = GetSysSettings();
  CTargetDataMgr* data = GetTargetDataMgr();
  return data && data->Connect(settings.comPort, settings.comPortBaudRate) ? S_OK : E_FAIL;
}

FlashFileRecord* CQuorinLinkObjTxWaveform::CreateTxWaveform(std::int32_t frequencyKHz) {
  // A record returned earlier by this object stops being valid here, even when this call goes on
  // to fail.
  last_.reset();
  // The default bursts at the carrier frequency; one the parameter block cannot carry
  // (16 bits) or too low to synthesise gives no record.
  if (frequencyKHz < 10 || frequencyKHz > 32767) return nullptr;
  try {
    last_ = CreateDefaultTxWaveformRecord(frequencyKHz);
  } catch (const std::exception&) {
    last_.reset();
  }
  return last_.get();
}

FlashFileRecord* CQuorinLinkObjTxWaveform::EditTxWaveform(const FlashFileRecord* start) {
  last_.reset();
  const std::shared_ptr<ShellServices> services = GetShellServices();
  if (!services || !services->editTxWaveform) return nullptr;
  last_ = services->editTxWaveform(start);
  return last_.get();
}

// Clears the caller's pointer in every case. A buffer other than the object's current record is
// released with std::free, so it must come from malloc or its kin.
HRESULT CQuorinLinkObjTxWaveform::FreeBuffer(void** buffer) {
  if (!buffer) return S_OK;
  // The object's own record stays with the object: freeing it here would free it twice.
  if (*buffer && *buffer != last_.get()) std::free(*buffer);
  *buffer = nullptr;
  return S_OK;
}

HRESULT CQuorinSpecialFeatures::GetSpecialFeatures(QuorinSpecialFeatureSet* set) {
  if (!set) return E_FAIL;
  const CSysSettings& settings = GetSysSettings();
  set->channelMenu = IniValue("ChannelMenu", 0);
  set->setpointFeature = settings.specFeaturesProgSetpoint ? 1 : 0;
  // The cast turns 0xFFFFFFFF back into -1, meaning that the ini file does not decide and the
  // setting does. A key of 0 gives 0 even when the setting is on.
  const int massUnits = IniValue("EnableMassUnits", -1);
  set->enableMassUnits = massUnits >= 0 ? massUnits : (settings.specFeaturesEnableGrams ? 1 : 0);
  return S_OK;
}

HRESULT CQuorinSpecialFeatures::GetFeatureText(const char* text, char* buffer, std::uint32_t size) {
  if (!text || !buffer) return E_POINTER;
  if (size == 0) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  // Always terminated: the caller's buffer may be shorter than the text.
  const std::string_view whole(text);
  // One byte is kept for the terminator. With size 5, "ABCD" fits and gives S_OK, while "ABCDE" is
  // cut and reports ERROR_INSUFFICIENT_BUFFER.
  platform::CopyTextBounded(whole, buffer, size - 1);
  buffer[size - 1] = '\0';
  return whole.size() < size ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

HRESULT CreateQuorinLinkObject(std::int32_t type, IQuorinLinkObjBase** out) {
  if (!out) return E_POINTER;
  // Reseeds the C library's rand for the whole process on each call with a non-null out, even if
  // the type is then refused.
  std::srand(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  void** slot = reinterpret_cast<void**>(out);
  platform::BeginCreate(slot);
  switch (type) {
    case kQuorinLinkObjComm:
      return platform::NewObject<IQuorinLinkObjBase, CQuorinLinkObjComm>(slot);
    case kQuorinLinkObjTxWaveform:
      return platform::NewObject<IQuorinLinkObjBase, CQuorinLinkObjTxWaveform>(slot);
    case kQuorinLinkObjSpecialFeatures:
      return platform::NewObject<IQuorinLinkObjBase, CQuorinSpecialFeatures>(slot);
    default: return E_INVALIDARG;
  }
}
