// An image of instrument registers, one 16-bit word per register number (a register's
// value sits at its own number as index). The data object owns the blocks; Modbus scan
// items read and fill them on the worker thread while views read them on theirs, so each
// word is atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class RegisterBlock {
 public:
  explicit RegisterBlock(std::size_t words)
      : size_(words), words_(std::make_unique<std::atomic<std::uint16_t>[]>(words)) {
    for (std::size_t i = 0; i < size_; ++i) words_[i].store(0, std::memory_order_relaxed);
  }

  std::size_t Size() const { return size_; }
  // 0 for an index outside the block.
  std::uint16_t Get(std::size_t index) const {
    return index < size_ ? words_[index].load(std::memory_order_relaxed) : 0;
  }
  // False (and nothing stored) for an index outside the block.
  bool Set(std::size_t index, std::uint16_t value) {
    if (index >= size_) return false;
    words_[index].store(value, std::memory_order_relaxed);
    return true;
  }
  // Stores the big-endian words of `bytes` (as they come off the line) from `first` on;
  // false, and nothing stored, when they do not all fit. One check for a whole reply.
  bool SetBigEndian(std::size_t first, std::span<const std::uint8_t> bytes) {
    const std::size_t count = bytes.size() / 2;
    if (first > size_ || size_ - first < count) return false;
    const std::uint8_t* from = bytes.data();
    for (std::size_t i = 0; i < count; ++i, from += 2)
      words_[first + i].store(static_cast<std::uint16_t>(from[0] << 8 | from[1]),
                              std::memory_order_relaxed);
    return true;
  }

 private:
  std::size_t size_;
  std::unique_ptr<std::atomic<std::uint16_t>[]> words_;
};

using RegisterBlockPtr = std::shared_ptr<RegisterBlock>;
