// The history buffer: a scrolling window over the newest history samples the instrument
// sent, with a moving-average copy of the first channel. Samples arrive with the sequence
// number of their first value; a history of kind 7 carries two interleaved channels and
// is not filtered. Not thread-safe: its owner guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A copy of the history buffer's newest values.
struct HistDataSnapshot {
  int values = 0;     // entries in each channel below
  int fillCount = 0;  // samples the buffer holds (at most its capacity)
  int kind = 0;       // display-quantity code; 7: two interleaved channels
  std::vector<float> first;
  std::vector<float> second;  // second channel (kind 7) or the filtered first channel
  // Samples scrolled in since the buffer was made: between two snapshots, how many places
  // the older one's values have moved towards the front.
  std::uint64_t scrolled = 0;
};

class HistoryBuffer {
 public:
  static constexpr std::uint16_t kKindPairs = 7;  // two interleaved channels

  // `capacity` samples per channel, all zero.
  explicit HistoryBuffer(std::size_t capacity);

  // Scrolls the values of one reply in and moves the next expected sequence number past
  // them. Of a reply longer than the buffer the first `capacity` are taken and the number
  // moves on by as many: the rest come with the next request.
  void Append(std::uint16_t sequence, std::uint16_t kind, std::span<const float> values);
  // The last `maximum` entries when 0 < maximum < capacity, else the whole buffer.
  HistDataSnapshot Snapshot(int maximum) const;
  // A moving average over `length` samples; 1 or less copies the first channel.
  void SetFilterLength(int length);
  // All zero, nothing held, the next sequence number 0.
  void Clear();

  std::uint16_t NextSequence() const { return sequence_; }
  std::uint16_t Kind() const { return kind_; }
  int Capacity() const { return static_cast<int>(capacity_); }

 private:
  void Refilter();
  // Filters the samples from `from` on (all of them from 0), the older ones being filtered
  // already.
  void FilterFrom(std::size_t from);

  std::size_t capacity_;
  std::uint16_t sequence_ = 0;  // next sample number expected from the instrument
  std::uint16_t kind_ = 0;
  int filterLength_ = 0;
  std::size_t count_ = 0;  // samples held, at the end of the channels
  std::uint64_t scrolled_ = 0;
  std::vector<float> first_;
  std::vector<float> second_;
};
