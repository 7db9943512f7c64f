#include "tools/instrument_command.h"

#include <algorithm>

#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"

bool RunInstrumentCommand(CTargetDataMgr& target, std::uint16_t command, std::uint32_t argument,
                          int attempts, int timeoutMs) {
  ScanItemPtr item =
      MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, command, std::uint16_t{1}, argument);
  item->SetRetryCount(std::max(attempts, 1) - 1);
  return target.SubmitAndWait(item, timeoutMs) && item->State() == kScanItemDone;
}
