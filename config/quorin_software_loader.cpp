#include "config/quorin_software_loader.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "comm/async.h"
#include "comm/modbus_thread.h"
#include "comm/polling_pause.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"
#include "comm/unit_info.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"

namespace {

constexpr std::uint32_t kTextLoaderMissing = 18282;
constexpr std::uint32_t kTextComPortB = 18311;
constexpr std::uint16_t kCmdIdentify = quorin::MakeCommand(quorin::kFnShort, quorin::kSubIdentify);
constexpr std::uint16_t kCmdPrepareUpgrade =
    quorin::MakeCommand(quorin::kFnShort, quorin::kSubPrepareUpgrade);

// The library's factory, bound once and kept for the process.
LoaderCreateObjFn* BoundFactory(const std::filesystem::path& library) {
  static std::mutex mutex;
  static std::filesystem::path boundPath;
  static LoaderCreateObjFn* factory = nullptr;
  std::lock_guard lock(mutex);
  if (!factory || boundPath != library) {
    LoaderCreateObjFn* bound = nullptr;
    if (FAILED(platform::BindFactory(library, &bound))) return nullptr;
    factory = bound;
    boundPath = library;
  }
  return factory;
}

}  // namespace

class CQuorinSoftwareLoader::XData final : public QLL::IQuorinLoaderUtilCallback {
 public:
  XData(CQuorinSoftwareLoader& owner, std::string title)
      : owner_(owner), title_(std::move(title)) {}
  ~XData() {
    if (loader_) loader_->Release();
  }
  int StartBootLoader() override { return owner_.PrepareTarget() ? 1 : 0; }
  int WaitForApplication(QLL::IQuorinLoaderStartApplicationCallback* callback) override {
    return owner_.ReconnectTarget(callback) ? 1 : 0;
  }

  CQuorinSoftwareLoader& owner_;
  IQuorinLoader* loader_ = nullptr;
  std::string title_;
};

CQuorinSoftwareLoader::CQuorinSoftwareLoader(CTargetDataMgr& data, std::string title,
                                             const std::filesystem::path& library)
    : data_(data), xdata_(std::make_unique<XData>(*this, std::move(title))) {
  LoaderCreateObjFn* factory = BoundFactory(library);
  void* object = nullptr;
  if (!factory || FAILED(factory(kLoaderObjectType, &object, kLoaderBuildCode)) || !object)
    throw IdException(kTextLoaderMissing, "loader library " + library.string());
  xdata_->loader_ = static_cast<IQuorinLoader*>(object);
}

CQuorinSoftwareLoader::~CQuorinSoftwareLoader() = default;

bool CQuorinSoftwareLoader::SendCommand(std::uint16_t command, int retries) {
  auto item = std::make_shared<ScanItemQuorin>(quorin::kConfiguredAddress, command, 0, 0);
  item->SetRetryCount(retries);
  return data_.SubmitAndWait(item, kCommandTimeoutMs);
}

bool CQuorinSoftwareLoader::CheckTarget() {
  if (!SendCommand(kCmdIdentify, 3)) return false;
  if (data_.GetUnitInfo().Flags() & kUnitFlagComB) {
    MessageBoxById(kTextComPortB);
    return false;
  }
  return true;
}

bool CQuorinSoftwareLoader::CheckSoftwareFile(const std::string& path, CodeFileInfo* info) {
  try {
    return xdata_->loader_->GetCodeFileInfo(path.c_str(), info) == S_OK;
  } catch (const std::exception&) {
    return false;  // the loader's file errors: not a file it can load
  }
}

void* CQuorinSoftwareLoader::PortHandle() const {
  CModbusThread* worker = data_.Worker();
  if (!worker) return nullptr;
  auto* serial = dynamic_cast<CAsync*>(worker->Transport().get());
  return serial && serial->IsOpen() ? &serial->SerialPortHandle() : nullptr;
}

bool CQuorinSoftwareLoader::LoadSoftware(void* owner, const SoftwareUpgradeOptions* options) {
  const UnitInfo unit = data_.GetUnitInfo();
  LoaderUpgradeInfo info;
  CModbusThread* worker = data_.Worker();
  info.portNumber = worker && worker->Transport() ? worker->Transport()->GetPort() : 0;
  info.portHandle = PortHandle();
  info.unitVersion = unit.FirmwareDate();
  info.title = xdata_->title_.c_str();
  info.hostCallback = xdata_.get();
  const bool unattended = options && !options->softwareFile.empty();
  if (options) {
    info.fileName = options->softwareFile.c_str();
    info.baudRate = options->baudRate;
    info.verify = options->verify;
    info.eraseConfiguration = options->eraseConfiguration;
    info.reserved = options->reserved;
  }

  const PollingPause pause(data_);
  if (worker) {
    worker->Queue().ClearNormal();
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueueDrainTimeoutMs);
    while ((worker->Queue().PendingCount() > 0 || worker->IsBusy()) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (worker->Queue().PendingCount() > 0 || worker->IsBusy()) return false;
  }
  const UpgradeRun run = unattended ? UpgradeRun::kUnattended : UpgradeRun::kWithDialog;
  return xdata_->loader_->UpgradeSoftware(owner, &info, run) == S_OK;
}

bool CQuorinSoftwareLoader::PrepareTarget() {
  if (!SendCommand(kCmdIdentify, 3)) return false;
  return SendCommand(kCmdPrepareUpgrade, 1);
}

bool CQuorinSoftwareLoader::ReconnectTarget(QLL::IQuorinLoaderStartApplicationCallback* callback) {
  if (!callback) return SendCommand(kCmdIdentify, 10);
  for (;;) {
    if (callback->ContinueWaiting() == 0) return false;
    if (SendCommand(kCmdIdentify, 1)) return true;
  }
}
