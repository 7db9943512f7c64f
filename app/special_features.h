// The programmable set point: a daily schedule of up to ten time windows kept in the
// instrument's file 14. While the local time lies in a window, the instrument's set-point
// register 5 holds that window's value, scaled to the set-point range of file 15; once no
// window applies any more, the value the register had before the first window is written
// back. CSpecialFeatures runs the schedule on its worker thread "SpecialFeatures", which
// exists only when the programmable set point was enabled at program start.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/local_time.h"
#include "comm/calc_data_chain.h"
#include "toolkit/zm_thread.h"

class FlashFileRecord;

struct ScheduleWindow {
  std::uint16_t startMinute = 0;      // minutes after local midnight
  std::uint16_t durationSeconds = 0;  // 0 ends the list
  double setpoint = 0;                // in the instrument's engineering units
};

struct SetpointSchedule {
  static constexpr std::size_t kBufferBytes = 248;
  static constexpr std::size_t kMaxWindows = 10;

  bool enabled = false;                 // bit 0 of the flags word
  std::vector<ScheduleWindow> windows;  // up to the first of duration 0
};

// The schedule of a valid file-14 record of version 1; nothing for any other record.
std::optional<SetpointSchedule> ReadSetpointSchedule(const FlashFileRecord* file14);

// The first window that holds the local time (the earlier entry wins where windows
// overlap; a window ends at midnight at the latest); -1 for none.
int FindActiveWindow(const SetpointSchedule& schedule, const LocalTime& now);

// The register value of a set point: its place in the range as 0 to 65535, rounded, and
// clamped to that span. Nothing when the range ends are equal or the value is not a number.
std::optional<std::uint16_t> ScaleSetpoint(double setpoint, const SetpointRange& range);

class CSpecialFeatures {
 public:
  // The instrument's set point, as 0 to 65535 of the set-point range.
  static constexpr std::size_t kSetpointRegister = 5;

  // With the programmable-set-point switch of the program settings (the user-interface
  // thread reads it at start) and the real clock.
  CSpecialFeatures();
  // Whether the programmable-setpoint feature is on (and its worker runs).
  enum class Setpoint : bool { kFixed = false, kProgrammable = true };
  // Starts the worker only with Setpoint::kProgrammable.
  CSpecialFeatures(Setpoint setpoint, IWallClock& clock);
  // Asks the worker to stop and waits for it; it ends within one check.
  ~CSpecialFeatures();
  CSpecialFeatures(const CSpecialFeatures&) = delete;
  CSpecialFeatures& operator=(const CSpecialFeatures&) = delete;

  // One pass of the schedule against the instrument data object. The worker's; call it
  // directly only on an object without a worker.
  void CheckSchedule();

  bool HasWorker() const { return worker_ != nullptr; }
  int ActiveWindow() const { return activeWindow_.load(); }

 private:
  static constexpr std::uint32_t kCheckPeriodMs = 100;
  static constexpr std::uint32_t kStopWaitMs = 1000;

  void Run(std::int32_t);

  IWallClock& clock_;
  std::atomic<bool> stop_{false};
  std::atomic<int> activeWindow_{-1};
  std::uint16_t savedSetpoint_ = 0;
  // Last: the thread ends before the members it uses go.
  std::unique_ptr<TZmThread<CSpecialFeatures>> worker_;
};
