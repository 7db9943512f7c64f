/*
 * Makes the module test itself and hands out the record that results. Commands go to the
 * instrument through RunInstrumentCommand, while reads take the copy held by the target's file
 * manager, so a fresh record needs a run before the read.
 */
#include "tools/module_self_test.h"

#include <chrono>
#include <thread>

#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "toolkit/ui_hooks.h"
#include "tools/instrument_command.h"

namespace {

constexpr int kSelfTestWaitMs = 2000;
constexpr int kReadTries = 5;
constexpr int kReadAttempts = 5;
constexpr auto kReadPause = std::chrono::milliseconds(100);

}  // namespace

bool RunModuleSelfTest(CTargetDataMgr& target) {
  UiBusyCursor busy;
  if (!RunInstrumentCommand(target, quorin::kCmdSelfTest, 0, 1, kSelfTestWaitMs)) return false;
  for (int attempt = 0; attempt < kReadTries; ++attempt) {
    if (RunInstrumentCommand(target, quorin::kCmdReadFile, kSelfTestFileId, kReadAttempts,
                             kSelfTestWaitMs))
      return true;
    std::this_thread::sleep_for(kReadPause);
  }
  return false;
}

std::optional<SelfTestBytes> ReadModuleSelfTest(CTargetDataMgr& target) {
  const QuorinFileMgrPtr files = target.GetFileMgr();
  SelfTestBytes bytes{};
  // A failed read gives nullopt, so the zero-filled array is never taken for a record without
  // failures.
  if (!files || !ReadSelfTestRecord(*files, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

void EnsureModuleSelfTest(CTargetDataMgr& target) {
  const std::optional<SelfTestBytes> record = ReadModuleSelfTest(target);
  // The flags are read only when a record exists. The result of the run is dropped;
  // CountModuleFailures goes by the record it reads afterwards.
  if (!record || (platform::ReadLe16(*record, mfc_test_data::kFlags) & kSelfTestExtended) == 0)
    RunModuleSelfTest(target);
}

int CountModuleFailures(CTargetDataMgr& target) {
  EnsureModuleSelfTest(target);
  const std::optional<SelfTestBytes> record = ReadModuleSelfTest(target);
  return record ? CountSelfTestFailures(*record) : -1;
}
