/*
 * Builds one scan item for a command, hands it to the target's worker and blocks until it is done
 * or the time-out passes.
 */
#include "tools/instrument_command.h"

#include <algorithm>

#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"

bool RunInstrumentCommand(CTargetDataMgr& target, std::uint16_t command, std::uint32_t argument,
                          int attempts, int timeoutMs, std::uint16_t parameter,
                          std::shared_ptr<CQuorinFileMgr> files) {
  ScanItemPtr item = files ? MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, command,
                                                          parameter, argument, std::move(files))
                           : MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, command,
                                                          parameter, argument);
  // The item counts retries after the first try: 3 attempts give 2 retries, and 0 or less still
  // gives one attempt.
  item->SetRetryCount(std::max(attempts, 1) - 1);
  return target.SubmitAndWait(item, timeoutMs);
}
