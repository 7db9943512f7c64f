/*
 * Accumulates run data between Start and the latest Add; elapsed time advances only in Add, so the
 * getters describe the last record received.
 */
#include "tools/flow_rate_measurement.h"

void FlowRateMeasurement::Start(std::int32_t total, std::int64_t tickMs) {
  startTick_ = tickMs;
  startTotal_ = total;
  lastTotal_ = total;
  sum_ = 0;
  count_ = 0;
  elapsed_ = 0;
}

void FlowRateMeasurement::Add(float deltaT, std::int32_t total, std::int64_t tickMs) {
  elapsed_ = static_cast<double>(tickMs - startTick_) / 1000.0;
  sum_ += deltaT;
  ++count_;
  lastTotal_ = total;
}

std::optional<double> MeasuredFlowRate(bool fromRate, double rate, double total,
                                       double elapsedSeconds, int secondsPerTimeUnit) {
  if (fromRate) return rate;
  if (!(elapsedSeconds > 0)) return std::nullopt;
  // A total of 10 in 30 s with a 60 s time unit gives 20 per minute.
  return total * secondsPerTimeUnit / elapsedSeconds;
}
