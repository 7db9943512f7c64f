// A transfer over the instrument data object: its file manager, its worker's port and
// queue, its unit information.
#include "comm/flash_file_transfer.h"
#include "comm/modbus_thread.h"
#include "comm/target_data_mgr.h"

namespace {

class TargetTransferLink : public ITransferLink {
 public:
  explicit TargetTransferLink(CTargetDataMgr& data) : data_(data) {}

  QuorinFileMgrPtr FileMgr() override { return data_.GetFileMgr(); }
  bool IsPortOpen() override {
    const CModbusThread* worker = data_.Worker();
    return worker && worker->Transport() && worker->Transport()->IsOpen();
  }
  bool SetPolling(bool enabled) override { return data_.SetPolling(enabled); }
  bool SubmitAndWait(const ScanItemPtr& item, int timeoutMs) override {
    return data_.SubmitAndWait(item, timeoutMs);
  }
  void Enqueue(const ScanItemPtr& item) override { data_.Enqueue(item); }
  std::optional<std::array<std::uint8_t, kUnitInfoBytes>> UnitInfo() override {
    if (!data_.IsUnitValid()) return std::nullopt;
    std::array<std::uint8_t, kUnitInfoBytes> bytes{};
    const auto unit = data_.GetUnitInfo();
    std::copy(unit.Bytes().begin(), unit.Bytes().end(), bytes.begin());
    return bytes;
  }

 private:
  CTargetDataMgr& data_;
};

}  // namespace

FlashFileTransfer::FlashFileTransfer(CTargetDataMgr& data, PendingDownload pending,
                                     FlashErase erase, HardwareConfig hardwareConfig)
    : FlashFileTransfer(std::make_shared<TargetTransferLink>(data), pending, erase,
                        hardwareConfig) {}
