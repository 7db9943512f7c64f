// Cross-correlation of two sampled waveforms and the delay between them: the correlation
// over a window of lags, its main lobe around the window centre and the lobe's position,
// refined by its centroid or by splitting its area in two. The A/D views and the
// calibration tools share the lag-product kernel below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Sum over the overlap of a and b at `lag` (b behind a by lag samples) of term(a[j], b[j +
// lag]); the overlap is empty when |lag| reaches the shorter length.
template <typename Sum, typename A, typename B, typename Term>
Sum SumOverlapProducts(std::span<const A> a, std::span<const B> b, std::ptrdiff_t lag, Term term) {
  const auto n = static_cast<std::ptrdiff_t>(a.size() < b.size() ? a.size() : b.size());
  const std::ptrdiff_t first = lag < 0 ? -lag : 0;
  const std::ptrdiff_t end = lag < 0 ? n : n - lag;
  Sum sum = 0;
  for (std::ptrdiff_t j = first; j < end; ++j) sum += term(a[j], b[j + lag]);
  return sum;
}

enum class DelayMethod {
  kBalance = 0,   // the lag that splits the lobe's area in two
  kCentroid = 1,  // the lobe's weighted mean lag
  kMean = 2,      // the mean of the two
};

class CorrelationEstimator {
 public:
  static constexpr int kLagLimit = 309;  // the widest window is -309 .. 308

  // A factor other than 2, 3 or 4 becomes 4; the window is clamped to -309 .. 309 (end
  // exclusive); an empty window keeps one lag.
  CorrelationEstimator(int oversampling, int minLag, int endLag);

  int Oversampling() const { return factor_; }
  int MinLag() const { return minLag_; }
  int EndLag() const { return endLag_; }

  // C(L) for every lag of the window: the sum of trunc(a[k] * b[k + L] / 16) over the
  // overlap. Lags outside the window read as 0, never as an earlier run's values.
  void Correlate(std::span<const std::int16_t> a, std::span<const std::int16_t> b);
  std::int64_t At(int lag) const;

  // The delay in units of 1000 / (12.5 x factor) per lag; `reference` (in/out) is the lag
  // the estimate starts from and is replaced as the method describes. No estimate for a
  // flat lobe (a dead channel correlates to all zeros).
  std::optional<double> EstimateDelay(int& reference, DelayMethod method) const;

  // The first lag holding the largest value; `width` gets the lobe's width in lags.
  int PeakLag(int* width = nullptr) const;

 private:
  static constexpr int kOffset = 310;
  int Index(int lag) const { return lag + kOffset; }
  int EdgeWalk(int index, int direction) const;
  // The main lobe around the window centre: its edge positions and the lower edge value.
  struct LobeEdges {
    int left;
    int right;
    std::int64_t base;
  };
  LobeEdges Lobe() const;
  std::optional<double> Centroid(int& reference) const;
  std::optional<double> Balance(int& reference) const;
  double Scale() const { return 1000.0 / (12.5 * factor_); }

  int factor_;
  int minLag_;
  int endLag_;
  // 64-bit: full-scale captures of some thousand samples overflow 32-bit sums.
  std::array<std::int64_t, 2 * kOffset + 1> values_{};
};
