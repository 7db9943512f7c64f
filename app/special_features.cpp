/*
 * Runs the set-point schedule of the instrument from a worker thread that checks it once at start
 * and then after each wait. A check decodes the schedule record, finds the window covering the
 * local time and compares it with the one found by the check before; only a change goes on to the
 * set-point register. Entering a window from outside saves the register's value, and leaving the
 * windows writes it back. Set points are stored as doubles and scaled to the 16-bit register with
 * the range from a second record.
 */
#include "app/special_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "comm/flash_file_record.h"
#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "toolkit/sys_settings.h"

namespace {

constexpr std::uint16_t kScheduleEnabled = 0x0001;

// The data object's record of a file when it holds a valid one.
FlashFileRecordPtr ValidRecord(CTargetDataMgr& data, int fileId) {
  const QuorinFileMgrPtr files = data.GetFileMgr();
  if (!files) return nullptr;
  FlashFileRecordPtr record = files->GetRecord(fileId);
  return IsValidFileRecord(record.get()) ? record : nullptr;
}

}  // namespace

std::optional<SetpointSchedule> ReadSetpointSchedule(const FlashFileRecord* file14) {
  if (!IsValidFileRecord(file14) || file14->Version() != kScheduleFile.version) return std::nullopt;
  // A shorter file reads as zeros beyond its end, a longer one is cut.
  std::array<std::uint8_t, SetpointSchedule::kBufferBytes> buffer{};
  if (const std::uint8_t* payload = FileRecordPayload(file14))
    std::memcpy(buffer.data(), payload, std::min(FileRecordPayloadBytes(file14), buffer.size()));

  SetpointSchedule schedule;
  schedule.enabled =
      (platform::ReadLe16(buffer, setpoint_schedule::kFlags) & kScheduleEnabled) != 0;
  for (std::size_t i = 0; i < SetpointSchedule::kMaxWindows; ++i) {
    const std::size_t at = setpoint_schedule::kWindows + i * setpoint_schedule::kWindowBytes;
    ScheduleWindow window{platform::ReadLe16(buffer, at + setpoint_schedule::kWindowStart),
                          platform::ReadLe16(buffer, at + setpoint_schedule::kWindowDuration),
                          platform::ReadLeDouble(buffer, at + setpoint_schedule::kWindowSetpoint)};
    // A zero duration ends the list: entries after it are ignored, even filled ones.
    if (window.durationSeconds == 0) break;
    schedule.windows.push_back(window);
  }
  return schedule;
}

// Returns the index of the first window that covers the time, so an earlier entry wins where two
// overlap, or -1. The start is a minute of the day, the length is in seconds, and the end is
// exclusive: with start 480 and duration 90, 08:01:29 gives 60 + 29 = 89 and is inside, 08:01:30
// gives 90 and is not.
int FindActiveWindow(const SetpointSchedule& schedule, const LocalTime& now) {
  const int minute = now.hour * 60 + now.minute;
  for (std::size_t i = 0; i < schedule.windows.size(); ++i) {
    const ScheduleWindow& window = schedule.windows[i];
    if (minute >= window.startMinute &&
        (minute - window.startMinute) * 60 + now.second < window.durationSeconds)
      return static_cast<int>(i);
  }
  return -1;
}

// Maps the range linearly onto 0 to 65535 and rounds to nearest: 50 in a range of 0 to 200 gives
// 16383.75, stored as 16384. A range without width gives no value, as it would divide by zero.
std::optional<std::uint16_t> ScaleSetpoint(double setpoint, const SetpointRange& range) {
  const double span = static_cast<double>(range.upper) - static_cast<double>(range.lower);
  if (span == 0) return std::nullopt;
  const double scaled = (setpoint - range.lower) * 65535.0 / span;
  // A NaN would pass through the clamp, and converting it to an integer is undefined.
  if (!std::isfinite(scaled)) return std::nullopt;
  // Out of range would wrap around in the 16-bit register: below the range would become
  // full scale.
  return static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0) + 0.5);
}

CSpecialFeatures::CSpecialFeatures()
    : CSpecialFeatures(
          GetSysSettings().specFeaturesProgSetpoint ? Setpoint::kProgrammable : Setpoint::kFixed,
          SystemWallTime()) {}

CSpecialFeatures::CSpecialFeatures(Setpoint setpoint, IWallClock& clock) : clock_(clock) {
  // A fixed set point needs no thread; worker_ stays null, as it does after a failed start.
  if (setpoint == Setpoint::kFixed) return;
  // Assigned before the start, because Run uses worker_ from the new thread.
  worker_ = std::make_unique<TZmThread<CSpecialFeatures>>(this, &CSpecialFeatures::Run);
  if (!worker_->Start("SpecialFeatures", THREAD_PRIORITY_BELOW_NORMAL)) worker_.reset();
}

CSpecialFeatures::~CSpecialFeatures() {
  // Set before the worker is told to stop, so that the loop also ends on its own test of the flag.
  stop_.store(true);
  if (worker_) worker_->Stop(kStopWaitMs);
}

void CSpecialFeatures::Run(std::int32_t) {
  CheckSchedule();
  while (!stop_.load()) {
    if (worker_->WaitForStop(kCheckPeriodMs) || stop_.load()) break;
    CheckSchedule();
  }
}

void CSpecialFeatures::CheckSchedule() {
  CTargetDataMgr* data = GetTargetDataMgr();
  if (!data) return;
  const FlashFileRecordPtr file14 = ValidRecord(*data, kScheduleFile.id);
  const std::optional<SetpointSchedule> schedule = ReadSetpointSchedule(file14.get());
  // A disabled schedule leaves the register as it is, also in the middle of a window.
  if (!schedule || !schedule->enabled) return;
  const LocalTime now = clock_.LocalNow();
  if (now.hour < 0) return;

  const int window = FindActiveWindow(*schedule, now);
  // Remembers the new window for the next check; a negative index means none. While it stays the
  // same the register is left alone, so a value written by others during a window is not
  // overwritten at each check.
  const int previous = activeWindow_.exchange(window);
  if (window == previous) return;

  if (window < 0) {
    data->WriteHoldingRegister(kSetpointRegister, savedSetpoint_);
    return;
  }
  // Only the first of back-to-back windows saves: the value to go back to is the one the
  // register had before any window, not the previous window's.
  if (previous < 0) savedSetpoint_ = data->ReadHoldingRegister(kSetpointRegister);
  const FlashFileRecordPtr file15 = ValidRecord(*data, kCalcDataFile.id);
  if (!file15) return;
  const std::optional<SetpointRange> range = FindSetpointRange(std::span<const std::uint8_t>(
      FileRecordPayload(file15.get()), FileRecordPayloadBytes(file15.get())));
  if (!range) return;
  if (const std::optional<std::uint16_t> value =
          ScaleSetpoint(schedule->windows[static_cast<std::size_t>(window)].setpoint, *range))
    data->WriteHoldingRegister(kSetpointRegister, *value);
}
