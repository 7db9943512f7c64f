/*
 * Feeds synthetic sample blocks to a cross-correlator and checks its sums, its peak lag and the
 * delay derived from them. Correlate fills the window of lags, At and PeakLag read it, and
 * EstimateDelay turns it into a delay, so the tests call Correlate before any of these. A positive
 * lag means that the second block is late.
 */
#include "toolkit/correlation_estimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A Gaussian-windowed burst of `n` samples, delayed by `delay` samples.
std::vector<std::int16_t> Burst(int n, int delay, double amplitude = 8000) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The centre lies at i = n / 2 + delay, so 2000 samples with a delay of 3 peak at sample 1003.
    const double t = i - n / 2.0 - delay;
    out[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(amplitude * std::exp(-t * t / 200.0) * std::cos(t * 0.3));
  }
  return out;
}

TEST(CorrelationEstimator, WindowAndFactorAreClamped) {
  const CorrelationEstimator wide(7, -1000, 1000);
  EXPECT_EQ(wide.Oversampling(), 4);
  EXPECT_EQ(wide.MinLag(), -309);
  // The end is exclusive: a window of -309 to 309 has 308 as its last lag.
  EXPECT_EQ(wide.EndLag(), 309);
  EXPECT_EQ(CorrelationEstimator(2, -40, 40).Oversampling(), 2);
}

TEST(CorrelationEstimator, CorrelationMatchesTheDefinition) {
  const std::vector<std::int16_t> a{100, -200, 300, 7, -5};
  const std::vector<std::int16_t> b{-3, 40, 500, -600, 9};
  CorrelationEstimator estimator(4, -3, 4);
  estimator.Correlate(a, b);
  for (int lag = -3; lag < 4; ++lag) {
    // Each product is divided by 16 before it is added, and truncation makes that differ from
    // dividing the sum. At lag 0 the terms -18, -500, 9375, -262 and -2 give 8593, while 137455 /
    // 16 would give 8590.
    std::int64_t expected = 0;
    for (int k = 0; k < 5; ++k)
      if (k + lag >= 0 && k + lag < 5)
        expected += (a[static_cast<std::size_t>(k)] * b[static_cast<std::size_t>(k + lag)]) / 16;
    EXPECT_EQ(estimator.At(lag), expected) << lag;
  }
  EXPECT_EQ(estimator.At(4), 0);  // outside the window
}

TEST(CorrelationEstimator, IdenticalWaveformsGiveNoDelay) {
  const std::vector<std::int16_t> a = Burst(2000, 0);
  CorrelationEstimator estimator(4, -40, 40);
  estimator.Correlate(a, a);
  EXPECT_EQ(estimator.PeakLag(), 0);
  int reference = 0;
  EXPECT_NEAR(*estimator.EstimateDelay(reference, DelayMethod::kCentroid), 0.0, 1.0);
  EXPECT_NEAR(*estimator.EstimateDelay(reference, DelayMethod::kBalance), 0.0, 10.0);
}

TEST(CorrelationEstimator, DelayedWaveformGivesItsDelay) {
  const std::vector<std::int16_t> a = Burst(2000, 0);
  const std::vector<std::int16_t> b = Burst(2000, 3);
  for (int factor : {2, 4}) {
    CorrelationEstimator estimator(factor, -40, 40);
    estimator.Correlate(a, b);
    EXPECT_EQ(estimator.PeakLag(), 3);
    int reference = 0;
    // One lag is worth 40 at factor 2 and 20 at factor 4, so lag 3 must give about 120 or 60. The
    // reference comes back as 6 or 3, which is the lag rescaled to factor 4.
    const double perLag = 1000.0 / (12.5 * factor);
    EXPECT_NEAR(*estimator.EstimateDelay(reference, DelayMethod::kCentroid), 3 * perLag,
                0.3 * perLag);
    EXPECT_EQ(reference, 3 * 4 / factor);
    EXPECT_NEAR(*estimator.EstimateDelay(reference, DelayMethod::kMean), 3 * perLag, 1.0 * perLag);
  }
}

TEST(CorrelationEstimator, DeadChannelGivesNoEstimateAndNoStaleValues) {
  CorrelationEstimator estimator(4, -40, 40);
  const std::vector<std::int16_t> a = Burst(500, 0);
  // A live block goes first so that the window holds nonzero sums, which the dead block must then
  // overwrite.
  estimator.Correlate(a, a);
  const std::vector<std::int16_t> dead(500, 0);
  estimator.Correlate(a, dead);
  int reference = 0;
  for (DelayMethod method : {DelayMethod::kCentroid, DelayMethod::kBalance, DelayMethod::kMean})
    EXPECT_FALSE(estimator.EstimateDelay(reference, method).has_value());
  for (int lag = -40; lag < 40; ++lag) EXPECT_EQ(estimator.At(lag), 0);
}

TEST(CorrelationEstimator, PeakAtTheWindowEdgeStaysInside) {
  // The largest value at the last lag: the width walk must stop at the window's end.
  const std::vector<std::int16_t> a = Burst(1000, 0);
  // The delay of 320 lies beyond the last lag, 308, so the true match is outside the window.
  const std::vector<std::int16_t> b = Burst(1000, 320);
  CorrelationEstimator estimator(4, -309, 309);
  estimator.Correlate(a, b);
  // PeakLag must replace the -1, or the width check below fails.
  int width = -1;
  const int peak = estimator.PeakLag(&width);
  EXPECT_GE(peak, -309);
  EXPECT_LE(peak, 308);
  EXPECT_GE(width, 0);
}

TEST(CorrelationEstimator, TwoPointLobeStillRunsOneBalanceStep) {
  // Values fall away on both sides of lags 0 and 1, so the lobe is two points wide.
  std::vector<std::int16_t> a(64, 0);
  std::vector<std::int16_t> b(64, 0);
  // Lags 0 and 1 both sum to 1000 * 1000 / 16 = 62500, and the other lags stay 0.
  a[10] = 1000;
  b[10] = 1000;
  b[11] = 1000;
  CorrelationEstimator estimator(4, -2, 3);
  estimator.Correlate(a, b);
  int reference = 0;
  const std::optional<double> delay = estimator.EstimateDelay(reference, DelayMethod::kBalance);
  ASSERT_TRUE(delay.has_value());
  EXPECT_TRUE(std::isfinite(*delay));
}

}  // namespace
