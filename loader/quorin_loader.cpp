/*
 * Implements the loader library's objects and the factory that hands them out once the caller's
 * build code has passed. One object hands an upgrade to a registered dialog service, another runs
 * a load itself and relays its progress to the caller's callback, and the third opens a serial
 * port by number. The dialog service has to be registered through SetLoaderDialogs before an
 * upgrade is asked for. A load works on a port lent by the host, and its parameters are held only
 * while the call runs.
 */
#include "loader/quorin_loader.h"

#include <atomic>

#include "loader/host_port.h"
#include "loader/loader_dialogs.h"
#include "loader/loader_log.h"
#include "loader/loader_settings.h"
#include "loader/loader_texts.h"
#include "loader/program_job.h"
#include "loader/unit_query.h"
#include "platform/com_port_map.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"

namespace loader {

namespace {

// The low four bits are tested on their own first, so that a character set mismatch gets its own
// message before the exact build is compared.
constexpr int kUnicodeBuildMask = 0xF;
constexpr int kUnicodeBuild = 2;
constexpr char kFactoryErrorCaption[] = "QuorinLoaderUtil Error";
// GetHandle gives this value for a closed port, so GetDeviceInfo and LoadSoftware refuse it just
// as they refuse null.
void* const kInvalidHandle = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));

// Shared by the whole process. The atomic covers only the pointer: nothing here owns the object
// behind it, so it must outlive any upgrade that uses it.
std::atomic<ILoaderDialogs*> dialogs{nullptr};

void FactoryError(const char* text) {
  PromptRequest request;
  request.text = text;
  request.caption = kFactoryErrorCaption;
  request.type = MB_OK | MB_ICONERROR;
  ShowPrompt(request);
}

HRESULT ReadInfo(const char* codeFile, CodeFileInfo* out) {
  if (!codeFile || !out) return E_INVALIDARG;
  *out = {};
  *out = ReadCodeFileInfo(codeFile);  // IdException passes to the caller
  return S_OK;
}

}  // namespace

void SetLoaderDialogs(ILoaderDialogs* d) { dialogs = d; }
ILoaderDialogs* LoaderDialogs() { return dialogs; }

// Both build checks return before out is touched, so a refused caller keeps its old pointer. After
// them an unknown type leaves null there.
HRESULT CreateLoaderObject(int type, void** out, int build) {
  if ((build & kUnicodeBuildMask) != kUnicodeBuild) {
    FactoryError("QuorinLoaderUtil::Incompatible Unicode build.");
    return E_UNEXPECTED;
  }
  if (build != kLoaderBuildCode) {
    FactoryError("QuorinLoaderUtil::Incompatible dll version loaded.");
    return E_UNEXPECTED;
  }
  if (HRESULT hr = platform::BeginCreate(out); FAILED(hr)) return hr;
  switch (type) {
    // The caller casts the void pointer straight to the interface named first, so that interface
    // must stay the one its type code promises.
    case kLoaderObjectType: return platform::NewObject<IQuorinLoader, CQuorinLoader>(out);
    case kLoader2ObjectType: return platform::NewObject<IQuorinLoader2, CQuorinLoader2>(out);
    case kSerialPortObjectType: return platform::NewObject<ISerialPort, CSerialPortSimple>(out);
    default: return E_OUTOFMEMORY;  // as for a failed allocation
  }
}

// --- CQuorinLoader ----------------------------------------------------------------------

int CQuorinLoader::CheckVersion(int value) { return value == kLoaderInterfaceVersion ? 0 : 1; }

HRESULT CQuorinLoader::UpgradeSoftware(void* parent, const LoaderUpgradeInfo* info,
                                       UpgradeRun run) {
  const bool unattended = run == UpgradeRun::kUnattended;
  if (!info) return E_INVALIDARG;
  // The port and the settings are taken over before the remaining checks, so a call refused below
  // has still changed both.
  SetHostPort(info->portHandle);
  ReloadSysCfg();  // the settings of this run mode
  // An attended run may come without a port; only the unattended one depends on the host lending
  // it.
  if (unattended && !info->portHandle) return E_INVALIDARG;
  ILoaderDialogs* d = LoaderDialogs();
  if (!d) return E_FAIL;
  // Any result other than IDOK becomes E_FAIL, so the caller cannot tell a cancelled dialog from a
  // failed load.
  const int result =
      unattended ? d->RunUnattendedDialog(parent, *info) : d->RunLoaderDialog(parent, *info);
  return result == IDOK ? S_OK : E_FAIL;
}

HRESULT CQuorinLoader::GetCodeFileInfo(const char* codeFile, CodeFileInfo* out) {
  return ReadInfo(codeFile, out);
}

// --- CQuorinLoader2 ---------------------------------------------------------------------

HRESULT CQuorinLoader2::GetCodeFileInfo(const char* codeFile, CodeFileInfo* out) {
  return ReadInfo(codeFile, out);
}

HRESULT CQuorinLoader2::GetDeviceInfo(void* port, int address, std::int16_t* major,
                                      std::int16_t* minor) {
  if (!major || !minor) return E_POINTER;
  if (!port || port == kInvalidHandle) return E_FAIL;
  UnitQuery query(*static_cast<platform::SerialPort*>(port));
  std::uint32_t error = 0;
  const auto version = query.ReadUnitInfo(address, &error);
  if (!version) return E_FAIL;
  // Reached only after a good read, so a failed query keeps the previous unit information.
  unitInfo_ = query.UnitInfo();
  *major = version->major;
  *minor = version->minor;
  return S_OK;
}

HRESULT CQuorinLoader2::LoadSoftware(void* port, LoaderLoadParams* params) {
  if (!port || port == kInvalidHandle || !params || !params->fileName || params->address < 1 ||
      params->address > 127)
    return E_INVALIDARG;
  SetHostPort(port);
  // The callback methods find the host's callback through this pointer. It is borrowed for the
  // call and cleared afterwards, so the caller may free its parameters once LoadSoftware returns.
  params_ = params;
  progress_ = 0;
  const HRESULT hr = Load(*static_cast<platform::SerialPort*>(port));
  params_ = nullptr;
  return hr;
}

void CQuorinLoader2::Report(std::uint32_t textId) {
  OnMessage(LoaderText(textId).c_str(), kLoaderMessageError);
}

HRESULT CQuorinLoader2::Load(platform::SerialPort& port) {
  try {
    // A file that cannot be loaded is refused before the unit leaves its application.
    CheckCodeFile(params_->fileName);
    UnitQuery query(port);
    std::uint32_t error = 0;
    // The cause is reported first and the general text second, so the last message a host receives
    // is the general one.
    if (!query.ReadUnitInfo(params_->address, &error)) {
      Report(error);
      Report(kTxtUnableToConnect);
      return E_FAIL;
    }
    unitInfo_ = query.UnitInfo();
    if (!query.EnterBootLoader(params_->address)) {
      Report(kTxtDeviceIdCommError);
      Report(kTxtUnableToInitUpgrade);
      return E_FAIL;
    }
    // A plain load erases with 0x3FFD, where bit 1, the configuration sector, is clear. Only
    // eraseConfiguration adds that sector.
    const std::uint32_t mask =
        params_->eraseConfiguration ? kDefaultEraseMask | kConfigSectorBit : kDefaultEraseMask;
    LoadRequest request;
    request.fileName = params_->fileName;
    request.portNumber = 9;  // not used: the lent port is
    request.baudRate = params_->baudRate;
    request.eraseMask = mask;
    request.eraseTimeout = SysCfg().eraseTimeout;
    RunProgramJob(request, this);
    return S_OK;
  } catch (const IdException& error) {
    Log(Logging::ErrIndex) << "Load: " << LoaderText(error.TextId()) << Logging::EndLine;
    Report(error.TextId());
    return E_FAIL;
  } catch (const std::exception& error) {
    Log(Logging::ErrIndex) << "Load: " << error.what() << Logging::EndLine;
    OnMessage(error.what(), kLoaderMessageError);
    return E_FAIL;
  } catch (int) {
    // The int comes from SetStatus, SetProgress or Step after the callback answered 1. A cancel is
    // not an error, so no message goes out.
    return S_FALSE;
  } catch (...) {
    return E_FAIL;
  }
}

int CQuorinLoader2::OnMessage(const char* text, int kind) {
  IQuorinLoader2Callback* cb = params_ ? params_->callback : nullptr;
  return cb ? cb->OnMessage(text, kind) : 0;
}

int CQuorinLoader2::OnStatus(int phase, int cancelEnabled) {
  IQuorinLoader2Callback* cb = params_ ? params_->callback : nullptr;
  return cb ? cb->OnStatus(phase, cancelEnabled) : 0;
}

int CQuorinLoader2::OnProgress(int value, int cancelEnabled) {
  IQuorinLoader2Callback* cb = params_ ? params_->callback : nullptr;
  return cb ? cb->OnProgress(value, cancelEnabled) : 0;
}

// The cancel state is stored because later progress calls carry none of their own. The text and
// colour are dropped, as the callback has no place for them.
int CQuorinLoader2::SetStatus(CancelButton cancel, int phase, const char*, std::int32_t) {
  const bool cancelEnabled = cancel == CancelButton::kEnabled;
  cancelEnabled_ = cancelEnabled;
  if (OnStatus(phase, cancelEnabled ? 1 : 0) == 1) throw 1;
  return 0;
}

int CQuorinLoader2::SetProgress(int percent) {
  progress_ = percent;
  if (OnProgress(percent, cancelEnabled_ ? 1 : 0) == 1) throw 1;
  return 0;
}

// Counts on from the last SetProgress value: after 40, two steps report 41 and 42.
int CQuorinLoader2::Step() {
  ++progress_;
  if (OnProgress(progress_, cancelEnabled_ ? 1 : 0) == 1) throw 1;
  return 0;
}

int CQuorinLoader2::SetMarquee(int, int) { return 0; }

// --- CSerialPortSimple ------------------------------------------------------------------

CSerialPortSimple::~CSerialPortSimple() { Close(); }

HRESULT CSerialPortSimple::Open(int port, int baud) {
  // Close answers 1 when nothing was open, which is no failure; only a negative result stops the
  // open.
  if (const HRESULT closed = Close(); closed < 0) return closed;
  portNumber_ = port;
  baud_ = baud;
  const std::string device = platform::ComPortMap().DeviceOf(port);
  if (device.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (port_.IsOpen()) return E_UNEXPECTED;
  if (DWORD err = port_.Open(device); err != ERROR_SUCCESS) return HRESULT_FROM_WIN32(err);
  port_.Purge(platform::PURGE_RXCLEAR | platform::PURGE_TXCLEAR);
  platform::SerialLineSettings line;
  line.baudRate = static_cast<std::uint32_t>(baud);
  line.dtr = true;
  line.rts = platform::RtsControl::On;
  if (DWORD err = port_.Configure(line); err != ERROR_SUCCESS) {
    // Without this a port that refused its settings would stay open and GetHandle would hand it
    // out.
    port_.Close();
    return HRESULT_FROM_WIN32(err);
  }
  // Purged a second time, since bytes that came in before the new rate applied could be taken for
  // the start of a reply.
  port_.Purge(platform::PURGE_RXCLEAR | platform::PURGE_TXCLEAR);
  return S_OK;
}

HRESULT CSerialPortSimple::Close() {
  if (portNumber_ < 0 || !port_.IsOpen()) return 1;
  port_.Purge(platform::PURGE_RXCLEAR | platform::PURGE_TXCLEAR | platform::PURGE_RXABORT);
  port_.Close();
  return 0;
}

// Hands out the address of the port_ member, not a system handle. That is the form LoadSoftware
// casts back, and it is valid only while this object lives.
HRESULT CSerialPortSimple::GetHandle(void** out) {
  if (!out) return E_POINTER;
  *out = port_.IsOpen() ? static_cast<void*>(&port_) : kInvalidHandle;
  return S_OK;
}

}  // namespace loader
