// Bounds-checked byte codec for the instrument's wire and record formats and the files the
// program reads and writes: the instrument's own data is little-endian, the standard Modbus
// register frames are big-endian.
//
// The offset functions never reach past their span: a read beyond the end answers 0 and a
// write beyond the end changes nothing and answers false. Where a short record must be
// told from a zero value, read through ByteReader, which walks a span and records the first
// read that did not fit.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when `count` bytes starting at `offset` lie inside a span of `size` bytes.
constexpr bool FitsIn(std::size_t size, std::size_t offset, std::size_t count) {
  return offset <= size && size - offset >= count;
}

namespace detail {

template <std::size_t N, bool BigEndian>
constexpr std::uint64_t ReadBytes(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (!FitsIn(bytes.size(), offset, N)) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t at = BigEndian ? offset + i : offset + N - 1 - i;
    value = value << 8 | bytes[at];
  }
  return value;
}

template <std::size_t N, bool BigEndian>
constexpr bool WriteBytes(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value) {
  if (!FitsIn(bytes.size(), offset, N)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t at = BigEndian ? offset + N - 1 - i : offset + i;
    bytes[at] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return true;
}

template <std::size_t N, bool BigEndian, typename Buffer>
void AppendBytes(Buffer& out, std::uint64_t value) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t shift = BigEndian ? 8 * (N - 1 - i) : 8 * i;
    out.push_back(static_cast<typename Buffer::value_type>(value >> shift));
  }
}

}  // namespace detail

// Reads at an offset; 0 when the value does not fit in the span.
constexpr std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(detail::ReadBytes<2, false>(bytes, offset));
}
constexpr std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(detail::ReadBytes<4, false>(bytes, offset));
}
constexpr std::uint64_t ReadLe64(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return detail::ReadBytes<8, false>(bytes, offset);
}
constexpr std::uint16_t ReadBe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(detail::ReadBytes<2, true>(bytes, offset));
}
constexpr std::uint32_t ReadBe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(detail::ReadBytes<4, true>(bytes, offset));
}
inline float ReadLeFloat(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<float>(ReadLe32(bytes, offset));
}
inline double ReadLeDouble(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<double>(ReadLe64(bytes, offset));
}

// Writes at an offset; false (and nothing written) when the value does not fit.
constexpr bool WriteLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  return detail::WriteBytes<2, false>(bytes, offset, value);
}
constexpr bool WriteLe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  return detail::WriteBytes<4, false>(bytes, offset, value);
}
constexpr bool WriteLe64(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value) {
  return detail::WriteBytes<8, false>(bytes, offset, value);
}
constexpr bool WriteBe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  return detail::WriteBytes<2, true>(bytes, offset, value);
}
constexpr bool WriteBe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  return detail::WriteBytes<4, true>(bytes, offset, value);
}
inline bool WriteLeFloat(std::span<std::uint8_t> bytes, std::size_t offset, float value) {
  return WriteLe32(bytes, offset, std::bit_cast<std::uint32_t>(value));
}
inline bool WriteLeDouble(std::span<std::uint8_t> bytes, std::size_t offset, double value) {
  return WriteLe64(bytes, offset, std::bit_cast<std::uint64_t>(value));
}

// The bytes of a text buffer that holds raw bytes (a registry value, a whole file read into a
// string).
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Appends at the end of a growing buffer.
inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  detail::AppendBytes<2, false>(out, value);
}
inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  detail::AppendBytes<4, false>(out, value);
}
inline void AppendLe32(std::string& out, std::uint32_t value) {
  detail::AppendBytes<4, false>(out, value);
}
inline void AppendLeFloat(std::vector<std::uint8_t>& out, float value) {
  AppendLe32(out, std::bit_cast<std::uint32_t>(value));
}
inline void AppendBe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  detail::AppendBytes<2, true>(out, value);
}
inline void AppendBe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  detail::AppendBytes<4, true>(out, value);
}

// Reads a record field after field. A read that does not fit answers 0, leaves the
// position where it was and marks the reader short; every later read then fails too, so a
// parser may read a whole record and check Ok() once.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t position = 0)
      : bytes_(bytes), position_(position), short_(position > bytes.size()) {}

  bool Ok() const { return !short_; }
  bool ShortRead() const { return short_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return short_ ? 0 : bytes_.size() - position_; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Take<1, false>()); }
  std::uint16_t Le16() { return static_cast<std::uint16_t>(Take<2, false>()); }
  std::uint32_t Le32() { return static_cast<std::uint32_t>(Take<4, false>()); }
  std::uint64_t Le64() { return Take<8, false>(); }
  std::uint16_t Be16() { return static_cast<std::uint16_t>(Take<2, true>()); }
  std::uint32_t Be32() { return static_cast<std::uint32_t>(Take<4, true>()); }
  float LeFloat() { return std::bit_cast<float>(Le32()); }
  double LeDouble() { return std::bit_cast<double>(Le64()); }

  // The next `count` bytes (empty and short when fewer remain).
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    if (!Claim(count)) return {};
    const auto out = bytes_.subspan(position_, count);
    position_ += count;
    return out;
  }
  bool Skip(std::size_t count) { return !Bytes(count).empty() || (count == 0 && Ok()); }

 private:
  bool Claim(std::size_t count) {
    if (!short_ && !FitsIn(bytes_.size(), position_, count)) short_ = true;
    return !short_;
  }

  template <std::size_t N, bool BigEndian>
  std::uint64_t Take() {
    if (!Claim(N)) return 0;
    const std::uint64_t value = detail::ReadBytes<N, BigEndian>(bytes_, position_);
    position_ += N;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_;
  bool short_;
};

}  // namespace platform
