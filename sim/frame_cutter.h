// Cuts request frames out of the byte stream from the program by the length each function
// implies (standard functions 2-6: 8 bytes; 0x65: 4 + byte 3 + 2; 0x66: 6 + the 16-bit
// length at bytes 4-5 + 2) and keeps those whose CRC checks. A request of another function
// in the usual 8-byte form is kept when its bytes came together and check, so that it can be
// answered as unknown; a lone byte of garbage is not made to wait for more. Anything else is
// skipped one byte at a time until a frame checks again, so the cutter finds its way back
// after garbage, a lost byte or a frame cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "comm/quorin_protocol.h"

namespace sim {

struct CutFrame {
  std::vector<std::uint8_t> bytes;  // CRC included
  std::int64_t firstByteEnd = 0;    // when its first byte was through on the line
  std::int64_t lastByteEnd = 0;     // when its last byte was
};

class FrameCutter {
 public:
  // The longest request: a file write of the largest record (8202 bytes).
  static constexpr std::size_t kMaxFrameBytes =
      quorin::kOffLongData + 2 + quorin::kFileRecordMaxBytes + quorin::kCrcBytes;
  static constexpr std::size_t kNeedMore = 0;
  static constexpr std::size_t kNotAFrame = static_cast<std::size_t>(-1);

  // The length of the frame at the head of `bytes`, kNeedMore when too few bytes are there
  // to tell, kNotAFrame when they cannot start a request (function 0 or 0x80 and above, or
  // longer than any request).
  static std::size_t FrameLength(std::span<const std::uint8_t> head);
  // Functions 2-6, 0x65 and 0x66.
  static bool IsKnownFunction(std::uint8_t function);

  // Bytes as they came off the line; byte i was through at firstByteEnd + i * byteMicros.
  void Feed(std::span<const std::uint8_t> bytes, std::int64_t firstByteEnd,
            std::int64_t byteMicros);

  // Whether the line has been silent for a while.
  enum class Line { kActive, kIdle };
  // The next frame whose CRC checks, if one is complete. On an idle line an unfinished
  // frame at the head will never be completed: it is skipped like garbage, and what
  // follows it gets its chance.
  std::optional<CutFrame> Next(Line line = Line::kActive);

  std::size_t Pending() const { return bytes_.size() - head_; }
  std::size_t SkippedBytes() const { return skipped_; }
  void Clear();

 private:
  void Skip(std::size_t count);

  std::vector<std::uint8_t> bytes_;
  std::vector<std::int64_t> ends_;  // per byte, when it was through on the line
  std::size_t head_ = 0;
  std::size_t skipped_ = 0;
};

}  // namespace sim
