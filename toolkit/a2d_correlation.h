// The cross-correlation of the two received waveforms of one A/D capture, scaled for the
// waveform chart: its peak shows how far the downstream burst lags the upstream one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class A2dCorrelation {
 public:
  // The A/D chart's vertical range the scaled correlation spans.
  static constexpr int kHalfRange = 2000;

  // The largest magnitude of a scaled result (other charts span other ranges).
  explicit A2dCorrelation(int halfRange = kHalfRange) : halfRange_(halfRange) {}

  // c[n/2 + i] = sum over j of (x[j] - mean x) * (y[j + i] - mean y) for the lags i from
  // -n/2 to n/2 - 1 (only the j for which both samples exist), with n the shorter length
  // and integer means; then scaled so that the largest magnitude is the half range. The sums
  // run in 64 bits: full-scale waveforms of some thousand samples overflow 32. Fewer than
  // two samples give an empty result.
  const std::vector<std::int32_t>& Compute(std::span<const std::int16_t> x,
                                           std::span<const std::int16_t> y);

  const std::vector<std::int32_t>& Values() const { return scaled_; }
  // The lag of the largest value (y behind x by that many samples); 0 when empty.
  int PeakLag() const;

 private:
  int halfRange_;
  std::vector<std::int64_t> sums_;  // kept between captures: no allocation per refresh
  std::vector<std::int32_t> scaled_;
  std::vector<std::int32_t> xc_;
  std::vector<std::int32_t> yc_;
};
