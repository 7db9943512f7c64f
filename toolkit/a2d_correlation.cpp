/*
 * Correlates two waveforms over lags of up to half their length and scales the result to the
 * chart's range. Compute removes the means, sums the products for each lag and leaves the scaled
 * values in a member, which PeakLag then reads. The returned reference is to that member, so the
 * next Compute overwrites it.
 */
#include "toolkit/a2d_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/correlation_estimator.h"

namespace {

std::int64_t IntegerMean(std::span<const std::int16_t> v, std::size_t n) {
  std::int64_t sum = 0;
  for (std::size_t j = 0; j < n; ++j) sum += v[j];
  // The cast keeps the division signed; dividing by the unsigned n would turn a negative sum into
  // a huge one.
  return sum / static_cast<std::int64_t>(n);
}

}  // namespace

const std::vector<std::int32_t>& A2dCorrelation::Compute(std::span<const std::int16_t> x,
                                                         std::span<const std::int16_t> y) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n < 2) {
    scaled_.clear();
    return scaled_;
  }
  const std::int64_t mx = IntegerMean(x, n);
  const std::int64_t my = IntegerMean(y, n);
  xc_.resize(n);
  yc_.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    xc_[j] = static_cast<std::int32_t>(x[j] - mx);
    yc_[j] = static_cast<std::int32_t>(y[j] - my);
  }

  // With odd n the loop fills only n - 1 entries: for n = 5 the lags -2 to 1 fill 0 to 3, and
  // entry 4 keeps this zero.
  sums_.assign(n, 0);
  const auto count = static_cast<std::ptrdiff_t>(n);
  const std::ptrdiff_t half = count / 2;
  const std::span<const std::int32_t> xs(xc_);
  const std::span<const std::int32_t> ys(yc_);
  for (std::ptrdiff_t lag = -half; lag < half; ++lag) {
    sums_[static_cast<std::size_t>(half + lag)] = SumOverlapProducts<std::int64_t>(
        xs, ys, lag,
        [](std::int32_t u, std::int32_t v) { return static_cast<std::int64_t>(u) * v; });
  }

  std::int64_t peak = 0;
  for (std::int64_t c : sums_) peak = std::max(peak, c < 0 ? -c : c);
  scaled_.resize(n);
  // The scaling in floating point: c / (2h) is a fraction below 1.
  const double factor = peak > 0 ? 2.0 * halfRange_ / (2.0 * static_cast<double>(peak)) : 1.0;
  for (std::size_t k = 0; k < n; ++k)
    scaled_[k] = static_cast<std::int32_t>(std::trunc(static_cast<double>(sums_[k]) * factor));
  return scaled_;
}

int A2dCorrelation::PeakLag() const {
  if (scaled_.empty()) return 0;
  // Takes the largest signed value, not the largest magnitude, and the first of equals. Index 530
  // of 1000 is lag 30.
  const auto peak = std::max_element(scaled_.begin(), scaled_.end());
  return static_cast<int>(peak - scaled_.begin()) - static_cast<int>(scaled_.size() / 2);
}
