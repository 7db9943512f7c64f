// The timed run of the flow-rate measuring dialog: delta T averaged over the run data that
// arrive while it runs, and the calibration point's flow rate from the reference's total
// or rate.
#pragma once

#include <cstdint>
#include <optional>

class FlowRateMeasurement {
 public:
  // Zeroes the accumulators at the start of a run.
  void Start(std::int32_t total, std::int64_t tickMs);
  // One run-data record while running.
  void Add(float deltaT, std::int32_t total, std::int64_t tickMs);

  double ElapsedSeconds() const { return elapsed_; }
  // The shown values exist once time has passed since the start.
  bool HasValues() const { return elapsed_ > 0 && count_ > 0; }
  double AverageDeltaT() const { return count_ ? sum_ / count_ : 0.0; }
  // The total collected since the start (negative when the instrument's total wrapped).
  std::int64_t CollectedTotal() const { return lastTotal_ - startTotal_; }

 private:
  std::int64_t startTick_ = 0;
  std::int32_t startTotal_ = 0;
  std::int32_t lastTotal_ = 0;
  double sum_ = 0;
  std::int32_t count_ = 0;
  double elapsed_ = 0;
};

// The point's flow rate: the rate as read off the reference, or the reference's total over
// the elapsed time in the unit's time base. No value for an elapsed time of 0.
std::optional<double> MeasuredFlowRate(bool fromRate, double rate, double total,
                                       double elapsedSeconds, int secondsPerTimeUnit);
