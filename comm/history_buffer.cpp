#include "comm/history_buffer.h"

#include <algorithm>

HistoryBuffer::HistoryBuffer(std::size_t capacity)
    : capacity_(capacity), first_(capacity, 0.0f), second_(capacity, 0.0f) {}

void HistoryBuffer::Append(std::uint16_t sequence, std::uint16_t kind,
                           std::span<const float> values) {
  // After pairs the second channel holds the other channel's values: filtered anew.
  const bool filteredBefore = kind_ != kKindPairs;
  kind_ = kind;
  const bool pairs = kind == kKindPairs;
  const std::size_t n = std::min(pairs ? values.size() / 2 : values.size(), capacity_);
  const std::size_t keep = capacity_ - n;
  count_ = std::min(count_ + n, capacity_);
  scrolled_ += n;

  // A scrolling window: the newest `keep` values move to the front, the new ones follow.
  auto scroll = [&](std::vector<float>& channel) {
    std::copy(channel.begin() + static_cast<std::ptrdiff_t>(n), channel.end(), channel.begin());
  };
  scroll(first_);
  scroll(second_);
  for (std::size_t i = 0; i < n; ++i) {
    if (pairs) {
      first_[keep + i] = values[2 * i];
      second_[keep + i] = values[2 * i + 1];
    } else {
      first_[keep + i] = values[i];
    }
  }
  sequence_ = static_cast<std::uint16_t>(sequence + (pairs ? 2 * n : n));
  if (pairs) return;
  if (filteredBefore && filterLength_ > 1)
    FilterFrom(keep);  // the filtered values of the older samples scrolled with them
  else
    Refilter();
}

void HistoryBuffer::FilterFrom(std::size_t from) {
  // Each sample's mean over the `length` samples ending at it, past the first `length`
  // of the filled part, which keep their values.
  const auto window = static_cast<std::size_t>(filterLength_);
  const std::size_t start = capacity_ - count_;
  for (std::size_t i = std::max(from, start + window); i < capacity_; ++i) {
    double sum = 0;
    for (std::size_t j = i + 1 - window; j <= i; ++j) sum += first_[j];
    second_[i] = static_cast<float>(sum / static_cast<double>(window));
  }
}

void HistoryBuffer::Refilter() {
  if (kind_ == kKindPairs) return;
  if (filterLength_ <= 1) {
    second_ = first_;
    return;
  }
  // The moving average runs over the filled part, the newest `count` entries at the end.
  FilterFrom(0);
}

HistDataSnapshot HistoryBuffer::Snapshot(int maximum) const {
  const int capacity = Capacity();
  HistDataSnapshot snapshot;
  snapshot.values = maximum > 0 && maximum < capacity ? maximum : capacity;
  snapshot.fillCount = static_cast<int>(count_);
  snapshot.kind = kind_;
  snapshot.scrolled = scrolled_;
  const auto from = static_cast<std::ptrdiff_t>(capacity - snapshot.values);
  snapshot.first.assign(first_.begin() + from, first_.end());
  snapshot.second.assign(second_.begin() + from, second_.end());
  return snapshot;
}

void HistoryBuffer::SetFilterLength(int length) {
  if (length == filterLength_) return;
  filterLength_ = length;
  Refilter();
}

void HistoryBuffer::Clear() {
  std::fill(first_.begin(), first_.end(), 0.0f);
  std::fill(second_.begin(), second_.end(), 0.0f);
  sequence_ = 0;
  count_ = 0;
}
