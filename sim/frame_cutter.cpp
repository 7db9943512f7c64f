/*
 * Collects line bytes with their times in two parallel buffers and cuts checked frames off the
 * front. Feed appends; Next asks FrameLength how long the frame at head_ would be, then waits,
 * skips one byte or returns a copy of the frame. head_ moves ahead of the used bytes, which are
 * dropped from both buffers together later on.
 */
#include "sim/frame_cutter.h"

#include "comm/crc16.h"
#include "comm/quorin_protocol.h"
#include "platform/byte_codec.h"

namespace sim {

bool FrameCutter::IsKnownFunction(std::uint8_t function) {
  const bool standard =
      function >= quorin::kFnReadDiscreteInputs && function <= quorin::kFnWriteSingleRegister;
  return standard || function == quorin::kFnShort || function == quorin::kFnLong;
}

// A short request with 2 data bytes is 4 + 2 + 2 = 8 bytes long, a long one with 20 data bytes 6 +
// 20 + 2 = 28. Each length field is read only once enough bytes are there.
std::size_t FrameCutter::FrameLength(std::span<const std::uint8_t> head) {
  if (head.size() < 2) return kNeedMore;
  const std::uint8_t function = head[quorin::kOffFunction];
  std::size_t length = 0;
  if (function == 0 || function & quorin::kExceptionBit) {
    return kNotAFrame;
  } else if (function == quorin::kFnShort) {
    if (head.size() <= quorin::kOffShortLength) return kNeedMore;
    length = quorin::kOffShortData + head[quorin::kOffShortLength] + quorin::kCrcBytes;
  } else if (function == quorin::kFnLong) {
    if (head.size() < quorin::kOffLongLength + 2) return kNeedMore;
    const std::size_t data = platform::ReadLe16(head, quorin::kOffLongLength);
    length = quorin::kOffLongData + data + quorin::kCrcBytes;
  } else {
    // Functions 2-6, and any other in the usual form of two words (answered as unknown).
    length = quorin::kModbusRequestBytes + quorin::kCrcBytes;
  }
  // Without this limit a garbage length word could keep the cutter waiting for up to 64 KB that
  // never come.
  return length > kMaxFrameBytes ? kNotAFrame : length;
}

void FrameCutter::Feed(std::span<const std::uint8_t> bytes, std::int64_t firstByteEnd,
                       std::int64_t byteMicros) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes_.push_back(bytes[i]);
    ends_.push_back(firstByteEnd + static_cast<std::int64_t>(i) * byteMicros);
  }
}

void FrameCutter::Skip(std::size_t count) {
  head_ += count;
  skipped_ += count;
}

std::optional<CutFrame> FrameCutter::Next(Line line) {
  std::optional<CutFrame> frame;
  while (!frame && Pending() > 0) {
    const std::span<const std::uint8_t> rest(bytes_.data() + head_, Pending());
    const std::size_t length = FrameLength(rest);
    if (length == kNotAFrame) {
      Skip(1);
    } else if (length == kNeedMore || length > rest.size()) {
      // An unknown function counts only when its 8 bytes came together; a known one waits
      // for the rest of its bytes until the line goes quiet.
      const bool known =
          rest.size() <= quorin::kOffFunction || IsKnownFunction(rest[quorin::kOffFunction]);
      if (line == Line::kActive && known) break;
      // Also reached on an idle line by a known function whose rest never came.
      Skip(1);
    } else if (Crc16(rest.data(), length) != 0) {
      // Skips one byte and not the supposed length, because a real frame may begin inside the
      // bytes that failed the check.
      Skip(1);
    } else {
      frame.emplace();
      // Copied out, since the buffer may be shortened before this method returns.
      frame->bytes.assign(rest.begin(), rest.begin() + length);
      frame->firstByteEnd = ends_[head_];
      frame->lastByteEnd = ends_[head_ + length - 1];
      head_ += length;
    }
  }
  // Drop what has been used once it is most of the buffer.
  if (head_ > 0 && head_ >= bytes_.size() / 2) {
    // Both buffers lose the same count, so that ends_[i] still belongs to bytes_[i]. Waiting for
    // half the buffer keeps the cost of moving the remaining bytes low.
    bytes_.erase(bytes_.begin(), bytes_.begin() + head_);
    ends_.erase(ends_.begin(), ends_.begin() + head_);
    head_ = 0;
  }
  return frame;
}

// The count of skipped bytes goes on; bytes thrown away here are not added to it.
void FrameCutter::Clear() {
  bytes_.clear();
  ends_.clear();
  head_ = 0;
}

}  // namespace sim
