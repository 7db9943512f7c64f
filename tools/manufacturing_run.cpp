/*
 * Takes one module through the production steps and turns its answers into rows, log lines and a
 * final state. Execute fixes the order, and WaitForModule stands between steps so that a swapped
 * module is noticed. Failures travel two ways: a thrown ManufacturingFailure ends the run at once,
 * while Fail() marks the result and leaves the caller to decide whether to go on. TestPerformance
 * leaves its last reading and point in last_ and lastPoint_; JudgeSelfTest needs them, so it must
 * come after.
 */
#include "tools/manufacturing_run.h"

#include <algorithm>
#include <limits>
#include <set>

#include "comm/flash_file_record.h"
#include "comm/flash_file_transfer.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "config/quorin_hmi_data.h"
#include "config/quorin_software_loader.h"
#include "platform/byte_codec.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui_hooks.h"
#include "tools/instrument_command.h"
#include "tools/manufacturing_texts.h"
#include "tools/module_self_test.h"

namespace {

using namespace mfg_text;

// The edition's title of the loader's windows.
constexpr std::uint32_t kTextLoaderTitle = 2;
constexpr std::uint16_t kA2dBothChannels = 2;

// Compared with >=, so a status with any of its top four bits set counts as fatal, 0x20000000 for
// example. The offset error is a single lower bit, tested with a mask after the fatal check.
constexpr std::uint32_t kFatalStatus = 0x10000000;
constexpr std::uint32_t kOffsetErrorStatus = 0x01000000;
// The codes are negative while a point's limits are unsigned, so none of them can fall inside an
// expected range.
constexpr double kCodeBelowA2dMin = -1;
constexpr double kCodeOffsetError = -2;
constexpr double kCodeFatal = -3;

// (major, minor) of a firmware, compared major first.
std::uint32_t VersionKey(std::uint16_t major, std::uint16_t minor) {
  // The major number fills the upper half and outweighs any minor: 3 and 1 give 0x00030001, which
  // is above 0x0002FFFF for 2 and 65535.
  return static_cast<std::uint32_t>(major) << 16 | minor;
}

}  // namespace

std::optional<int> A2dFigure(std::span<const std::int16_t> upstream,
                             std::span<const std::int16_t> downstream, int count) {
  if (count <= 0 || upstream.size() < static_cast<std::size_t>(count) ||
      downstream.size() < static_cast<std::size_t>(count))
    return std::nullopt;
  auto channel = [count](std::span<const std::int16_t> samples) {
    const auto [low, high] = std::minmax_element(samples.begin(), samples.begin() + count);
    // The weaker swing counts, so a capture shifted to one side scores low. Samples from -100 to
    // 80 give min(80, 100) = 80; if the other channel runs from -60 to 90 and gives 60, the figure
    // is 60. The negation is done in int because 32768 does not fit a 16-bit sample.
    return std::min<int>(*high, -static_cast<int>(*low));
  };
  return std::min(channel(upstream), channel(downstream));
}

std::array<std::uint8_t, kSysAuxConfigFile.bytes> SysAuxPayload(const PerformancePoint* point) {
  using namespace sys_aux_config;
  std::array<std::uint8_t, kSysAuxConfigFile.bytes> payload{};
  if (!point) return payload;
  platform::WriteLe16(payload, kFlags, point->modeCode);
  platform::WriteLe16(payload, kRxGain, point->rxGain);
  platform::WriteLe16(payload, kRxDelay, point->rxDelay);
  // The fine divisor only: the coarse byte stays 0.
  payload[kTxSignalDivisor] = static_cast<std::uint8_t>(point->txSignalDivisor & 0xFF);
  return payload;
}

void MergePerformanceResult(std::span<std::uint8_t> record, const PerformanceReading& reading,
                            const PerformancePoint& point) {
  using namespace mfc_test_data;
  // The flag words are read, extended and written back, so bits already set in the record stay;
  // strength, limit and status are overwritten.
  platform::WriteLe16(
      record, kFlags,
      static_cast<std::uint16_t>(platform::ReadLe16(record, kFlags) | kPerformanceResult));
  platform::WriteLeFloat(record, kSignalStrength, static_cast<float>(reading.signalStrength));
  platform::WriteLeFloat(record, kLimit, static_cast<float>(point.expectedSigStrMin));
  platform::WriteLe32(record, kPerformanceFlags,
                      platform::ReadLe32(record, kPerformanceFlags) | 1u);
  platform::WriteLe32(record, kModuleStatus, reading.moduleStatus);
}

// --- commands --------------------------------------------------------------------------------

bool ManufacturingRun::SendWithRetries(std::uint16_t command, std::uint32_t argument) {
  // At most 5 tries of 5 attempts, 25 in all. Quitting is looked at between tries, so a try under
  // way runs out first. A stopped station does not end the loop; WaitForModule notices that.
  for (int i = 0; i < kSendTries; ++i) {
    if (station_.State() == StationState::kQuitting) return false;
    if (RunInstrumentCommand(station_.Target(), command, argument, kSendAttempts,
                             kCommandTimeoutMs))
      return true;
  }
  return false;
}

bool ManufacturingRun::WaitForModule() {
  CTargetDataMgr& target = station_.Target();
  // There is no time limit: a silent module is polled until the station leaves the running and
  // ready states or the worker is asked to stop.
  for (;;) {
    const StationState state = station_.State();
    if (state != StationState::kRunning && state != StationState::kReady) return false;
    if (!RunInstrumentCommand(target, quorin::kCmdIdentify, 0, 1, kPollTimeoutMs)) {
      if (station_.Pause(ManufacturingStation::kIdleMs)) return false;
      continue;
    }
    const UnitInfo unit = target.GetUnitInfo();
    const UnitInfo stored = station_.StoredModule();
    // The order of these tests matters. A match succeeds; a different module fails the run if one
    // is already stored; otherwise this is the first module since ForgetModule, and later waits
    // are compared with it.
    if (IsSameModule(unit, stored)) return true;
    if (NamesModule(stored)) throw ManufacturingFailure(kModuleChanged);
    station_.StoreModule(unit);
    return true;
  }
}

// --- the sequence ----------------------------------------------------------------------------

StationState ManufacturingRun::Execute() {
  CTargetDataMgr& target = station_.Target();
  station_.ClearRows();
  Log(kLoadingProfile);
  const ManufacturingProfileRead read = ReadManufacturingProfile(station_.ProfilePath());
  if (!read.profile) throw ManufacturingFailure(read.error);
  const ManufacturingProfile& profile = *read.profile;
  station_.SetPartNumber(profile.partNumber);

  Log(kEstablishing);
  // Without this the module of the previous run would still be stored, and a new one at the port
  // would fail the first wait as a changed module.
  station_.ForgetModule();
  if (!WaitForModule()) throw ManufacturingFailure(kNoCommunication);

  Log(kPreparingUpgrade);
  UpgradeSoftware(profile);

  Log(kRestarting);
  if (!WaitForModule()) throw ManufacturingFailure(kRestartFailed);

  RunModuleSelfTest(target);  // its result is judged below
  // A failed count marks the result but does not end the run, so the configuration and performance
  // rows are still filled in.
  if (CountModuleFailures(target) > 0) {
    Log(kSelfTestFailed);
    Fail();
  }

  if (!DownloadConfiguration(profile)) return StationState::kFailed;

  if (!WaitForModule()) throw ManufacturingFailure(kRestartFailed);
  TestPerformance(profile);
  JudgeSelfTest(profile);
  return result_;
}

void ManufacturingRun::UpgradeSoftware(const ManufacturingProfile& profile) {
  CTargetDataMgr& target = station_.Target();
  CQuorinSoftwareLoader loader(target, LoadText(kTextLoaderTitle));
  const UnitInfo unit = target.GetUnitInfo();
  if (unit.Flags() & kUnitFlagComB) throw ManufacturingFailure(kPortA);
  station_.SetRow(kRowSoftware, kInProgress, kRowRunning);
  CodeFileInfo info;
  if (profile.software.softwareFile.empty() ||
      !loader.CheckSoftwareFile(profile.software.softwareFile, &info))
    throw ManufacturingFailure(kBadSoftwareFile);
  const std::uint32_t file = VersionKey(static_cast<std::uint16_t>(info.versionYear),
                                        static_cast<std::uint16_t>(info.versionBuild));
  const std::uint32_t module = VersionKey(unit.FirmwareYear(), unit.FirmwareMonthDay());
  // Equal versions and an older file both give a passing row without loading anything. A load
  // needs a higher key in the file, so this step does not replace newer software with older.
  if (file == module) {
    station_.SetRow(kRowSoftware, kSkippedSame, kRowPass);
    Log(kSameVersion);
  } else if (file > module) {
    bool loaded = false;
    // The loader's windows belong to the user-interface thread; the load waits there. The
    // owner is taken there too: a station that quit meanwhile has none, and loads nothing.
    UiSend([&] {
      if (station_.State() != StationState::kQuitting)
        loaded = loader.LoadSoftware(station_.UpgradeOwner(), &profile.software);
    });
    if (!loaded) {
      station_.SetRow(kRowSoftware, kFailed, kRowFail);
      throw ManufacturingFailure(kUpgradeFailed);
    }
    station_.SetRow(kRowSoftware, kPass, kRowPass);
  } else {
    station_.SetRow(kRowSoftware, kSkippedNewer, kRowPass);
    Log(kNewerVersion);
  }
}

bool ManufacturingRun::DownloadConfiguration(const ManufacturingProfile& profile) {
  // The row takes the failed colour but Fail() is not called, so a profile that names no
  // configuration goes on to the performance test and can still pass.
  if (profile.configurationFile.empty()) {
    station_.SetRow(kRowConfiguration, kNoConfiguration, kRowFail);
    return true;
  }
  station_.SetRow(kRowConfiguration, kLoadingConfiguration, kRowRunning);
  Log(kDownloadingConfiguration);
  CQuorinHmiData configuration(nullptr, &station_.Target());
  // A configuration that does not load leaves the module without one: that is no pass.
  if (!configuration.LoadFromFile(profile.configurationFile.c_str())) {
    station_.SetRow(kRowConfiguration, kConfigLoadFailed, kRowFail);
    Log(Format(kFramedError, {std::string_view(kConfigLoadFailed)}));
    Fail();
    return false;
  }
  if (!configuration.DownloadToModule(DownloadForce::kAlways, FlashErase::kKeep)) {
    station_.SetRow(kRowConfiguration, kConfigDownloadFailed, kRowFail);
    Fail();
    return false;
  }
  Log(kRestartingQuorin);
  // The row turns to pass only after the same module has answered again.
  if (!WaitForModule()) throw ManufacturingFailure(kRestartFailed);
  station_.SetRow(kRowConfiguration, kPass, kRowPass);
  return true;
}

// --- performance -----------------------------------------------------------------------------

void ManufacturingRun::TestPerformance(const ManufacturingProfile& profile) {
  if (profile.points.empty()) {
    station_.SetRow(kRowPerformance, kNoConfiguration, kRowFail);
    return;
  }
  Log(kTestingPerformance);
  station_.SetRow(kRowPerformance, kTestingRow, kRowRunning);
  // The first failing point ends the loop and leaves its reading in last_ for the judgement: if
  // the second of three fails, the third is not measured.
  for (const PerformancePoint& point : profile.points) {
    // Points into the profile that Execute holds, so it must not be used after Execute returns.
    lastPoint_ = &point;
    if (!TestPoint(point)) {
      Fail();
      break;
    }
  }
  // Reached after a failing point too, so the all-zero permanent file replaces that point's
  // temporary settings.
  WriteSysAux(nullptr);
}

void ManufacturingRun::WriteSysAux(const PerformancePoint* point) {
  FlashFileRecordPtr record;
  try {
    record =
        CreateFileRecord(kSysAuxConfigFile.id, kSysAuxConfigFile.bytes, kSysAuxConfigFile.version);
  } catch (const std::exception&) {
    throw ManufacturingFailure(kNoSysAux);
  }
  std::uint8_t* bytes = record ? FileRecordPayload(record.get()) : nullptr;
  // The copy below checks no length, so a missing or short buffer has to end the run here.
  if (!bytes || FileRecordPayloadBytes(record.get()) < kSysAuxConfigFile.bytes)
    throw ManufacturingFailure(kSysAuxNoData);
  const std::array<std::uint8_t, kSysAuxConfigFile.bytes> payload = SysAuxPayload(point);
  std::copy(payload.begin(), payload.end(), bytes);
  SetFileRecordTemporary(record.get(), point != nullptr);
  if (!IsValidFileRecord(record.get())) return;
  FlashFileTransfer transfer(station_.Target(), PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
  transfer.QueueFileDownload(kSysAuxConfigFile.id, record, DownloadForce::kAlways);
  // A point measured at settings the module never took would judge the wrong thing.
  if (!transfer.DownloadFiles(TransferProgress::kHidden))
    throw ManufacturingFailure(LoadText(kDownloadFailedTextId));
}

bool ManufacturingRun::TestPoint(const PerformancePoint& point) {
  CTargetDataMgr& target = station_.Target();
  WriteSysAux(&point);
  // Holds the texts already logged for this point, so that repeated attempts with the same fault
  // give one line. A range failure contains the measured strength, so a different value can be
  // logged again.
  std::set<std::string> logged;
  std::string failure;
  auto failWith = [&](std::string text) {
    if (logged.insert(text).second) Log(text);
    failure = std::move(text);
  };
  for (int attempt = 0; attempt < kPointAttempts; ++attempt) {
    // The pause comes before each attempt, the first included, so 200 ms pass between writing the
    // settings and measuring. A stop request ends the attempts and the point fails.
    if (station_.Pause(kPointPauseMs)) break;
    // An attempt that gets no answer is used up without a reason of its own; last_ and the failure
    // text keep what was there before.
    if (!SendWithRetries(quorin::kCmdReadFile, kRunTimeDataFile.id)) continue;
    std::array<std::uint8_t, kRunTimeDataFile.bytes> run{};
    const QuorinFileMgrPtr files = target.GetFileMgr();
    if (!files || !files->ReadFile(kRunTimeDataFile, run.data(), run.size())) continue;
    last_.moduleStatus = platform::ReadLe32(run, run_time_data::kStatusWord);
    if (last_.moduleStatus >= kFatalStatus) {
      last_.signalStrength = kCodeFatal;
      failWith(Format(kFatalError, {static_cast<long long>(last_.moduleStatus)}));
      continue;
    }
    const double strength = platform::ReadLeFloat(run, run_time_data::kSignalStrength);
    last_.signalStrength = strength;
    if (last_.moduleStatus & kOffsetErrorStatus) {
      last_.signalStrength = kCodeOffsetError;
      failWith(kOffsetError);
      continue;
    }
    if (!SendWithRetries(quorin::kCmdReadA2d, kA2dBothChannels)) continue;
    const A2dRecord capture = target.GetA2dData();
    const std::optional<int> figure =
        A2dFigure(capture.upstream, capture.downstream, capture.count);
    if (!figure) continue;
    // A weak capture voids the reading whatever its strength: a figure of 60 against a minimum of
    // 75 is recorded as code -1.
    if (*figure < point.a2dExpectedMin) {
      last_.signalStrength = kCodeBelowA2dMin;
      failWith(Format(kA2dTooLow, {static_cast<long long>(*figure),
                                   static_cast<long long>(point.a2dExpectedMin)}));
      continue;
    }
    const std::initializer_list<FormatArgument> values = {
        static_cast<long long>(point.rxGain), static_cast<long long>(point.txSignalDivisor),
        strength, static_cast<long long>(point.expectedSigStrMin),
        static_cast<long long>(point.expectedSigStrMax)};
    // Both ends belong to the range: with 40 to 60, a strength of 60 passes and 60.5 fails. A
    // reading that fails here keeps its real strength in last_, not a code.
    if (strength >= point.expectedSigStrMin && strength <= point.expectedSigStrMax) {
      station_.SetRow(kRowPerformance, Format(kPointPass, values), kRowPass);
      return true;
    }
    failWith(Format(kPointFail, values));
  }
  // Shows the reason of the latest attempt that gave one; the text is empty when none did.
  station_.SetRow(kRowPerformance, failure, kRowFail);
  Log(kPerformanceFailed);
  return false;
}

// --- the self-test record --------------------------------------------------------------------

void ManufacturingRun::JudgeSelfTest(const ManufacturingProfile& profile) {
  CTargetDataMgr& target = station_.Target();
  Log(kSavingSelfTest);
  EnsureModuleSelfTest(target);
  std::optional<SelfTestBytes> record = ReadModuleSelfTest(target);
  // A module without a readable record has not shown that it passed.
  auto noRecord = [&] {
    Log(kNoSelfTest);
    station_.SetRow(kRowSelfTest, kFail, kRowFail);
    Fail();
  };
  if (!record) return noRecord();
  bool passed = CountSelfTestFailures(*record) == 0;
  // Up to three retests, stopping at the first that passes. Each replaces the record, so the merge
  // below works on the latest one.
  for (int retest = 0; !passed && retest < kSelfTestRetests; ++retest) {
    RunModuleSelfTest(target);
    record = ReadModuleSelfTest(target);
    if (!record) return noRecord();
    passed = CountSelfTestFailures(*record) == 0;
  }
  if (!profile.points.empty()) {
    const PerformancePoint& point = lastPoint_ ? *lastPoint_ : profile.points.back();
    SelfTestBytes merged = *record;
    MergePerformanceResult(merged, last_, point);
    // The merged "Sig Strength" row decides again: against the minimum, or against the
    // maximum (a negated limit) when the strength lies above it.
    if (passed) {
      // With a maximum of 60, a strength of 72 gets the limit -60. A code such as -3 keeps the
      // minimum as its limit, since it lies below any unsigned maximum.
      if (last_.signalStrength > point.expectedSigStrMax)
        platform::WriteLeFloat(merged, mfc_test_data::kLimit,
                               -static_cast<float>(point.expectedSigStrMax));
      // Runs only for a record that passed by itself, so the performance result can turn a pass
      // into a failure but not the reverse.
      passed = CountSelfTestFailures(merged) == 0;
    }
  }
  if (passed) {
    station_.SetRow(kRowSelfTest, kPass, kRowPass);
  } else {
    station_.SetRow(kRowSelfTest, kFail, kRowFail);
    Fail();
  }
}
