#include "toolkit/correlation_estimator.h"

#include <algorithm>
#include <cmath>

CorrelationEstimator::CorrelationEstimator(int oversampling, int minLag, int endLag)
    : factor_(oversampling == 2 || oversampling == 3 || oversampling == 4 ? oversampling : 4),
      minLag_(std::clamp(minLag, -kLagLimit, kLagLimit - 1)),
      endLag_(std::clamp(endLag, -kLagLimit + 1, kLagLimit)) {
  if (endLag_ <= minLag_) endLag_ = minLag_ + 1;
}

void CorrelationEstimator::Correlate(std::span<const std::int16_t> a,
                                     std::span<const std::int16_t> b) {
  values_.fill(0);
  for (int lag = minLag_; lag < endLag_; ++lag) {
    values_[static_cast<std::size_t>(Index(lag))] = SumOverlapProducts<std::int64_t>(
        a, b, lag, [](std::int16_t x, std::int16_t y) { return (std::int32_t{x} * y) / 16; });
  }
}

std::int64_t CorrelationEstimator::At(int lag) const {
  if (lag < minLag_ || lag >= endLag_) return 0;
  return values_[static_cast<std::size_t>(Index(lag))];
}

// Walks away from `index` to the lowest value before the correlation rises again for five
// steps; bounded to the filled lags.
int CorrelationEstimator::EdgeWalk(int index, int direction) const {
  const int low = Index(minLag_);
  const int high = Index(endLag_ - 1);
  int position = std::clamp(index + 4 * direction, low, high);
  int minimum = position;
  int counter = 0;
  for (int step = 0; step < 100; ++step) {
    const int next = position + direction;
    if (next < low || next > high) break;
    position = next;
    if (values_[static_cast<std::size_t>(position)] < values_[static_cast<std::size_t>(minimum)]) {
      minimum = position;
      counter = 0;
    } else if (++counter > 4) {
      break;
    }
  }
  return minimum;
}

CorrelationEstimator::LobeEdges CorrelationEstimator::Lobe() const {
  const int centre = (minLag_ + endLag_ + 2 * kOffset + 1) / 2;
  const int left = EdgeWalk(centre, -1);
  const int right = EdgeWalk(centre, +1);
  return {
      left, right,
      std::min(values_[static_cast<std::size_t>(left)], values_[static_cast<std::size_t>(right)])};
}

std::optional<double> CorrelationEstimator::Centroid(int& reference) const {
  auto [left, right, base] = Lobe();
  std::int64_t weights = 0;
  std::int64_t moments = 0;
  for (int i = left; i <= right; ++i) {
    const std::int64_t w = values_[static_cast<std::size_t>(i)] - base;
    weights += w;
    moments += w * ((i - kOffset) - reference);
  }
  if (weights == 0) return std::nullopt;
  const double x = reference + static_cast<double>(moments) / static_cast<double>(weights);
  reference = static_cast<int>(std::trunc(x)) * 4 / factor_;
  return x * Scale();
}

std::optional<double> CorrelationEstimator::Balance(int& reference) const {
  auto [left, right, base] = Lobe();
  std::int64_t leftSum = 0;
  std::int64_t rightSum = 0;
  do {
    if (leftSum < rightSum) {
      leftSum += values_[static_cast<std::size_t>(left)] - base;
      ++left;
    } else {
      rightSum += values_[static_cast<std::size_t>(right)] - base;
      --right;
    }
  } while (left < right - 1);
  const std::int64_t h =
      values_[static_cast<std::size_t>(left)] + values_[static_cast<std::size_t>(right)] - 2 * base;
  if (h == 0) return std::nullopt;
  const int lag = left - kOffset;
  reference = lag * 4 / factor_;
  const double split = (static_cast<double>(rightSum - leftSum) + static_cast<double>(h) / 2.0) /
                       static_cast<double>(h);
  return (lag + split) * Scale();
}

std::optional<double> CorrelationEstimator::EstimateDelay(int& reference,
                                                          DelayMethod method) const {
  if (method == DelayMethod::kCentroid) return Centroid(reference);
  if (method == DelayMethod::kMean) {
    const std::optional<double> balance = Balance(reference);
    const std::optional<double> centroid = Centroid(reference);
    if (!balance || !centroid) return std::nullopt;
    return (*balance + *centroid) / 2.0;
  }
  return Balance(reference);
}

int CorrelationEstimator::PeakLag(int* width) const {
  int peak = Index(minLag_);
  for (int i = Index(minLag_); i < Index(endLag_); ++i)
    if (values_[static_cast<std::size_t>(i)] > values_[static_cast<std::size_t>(peak)]) peak = i;
  if (width) *width = (EdgeWalk(peak, +1) - EdgeWalk(peak, -1)) * 4 / factor_;
  return peak - kOffset;
}
