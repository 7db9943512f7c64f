// Byte codecs of the instrument's wire and record formats, for the program and the
// instrument simulator alike: the instrument's own data is little-endian, the standard
// Modbus register frames are big-endian. Readers take a span and answer 0 past its end, so
// a short frame or record can never be read beyond; writers expect the room to be there.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorin {

inline std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return 0;
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::uint16_t ReadBe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return 0;
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
  return ReadLe16(bytes, offset) | std::uint32_t{ReadLe16(bytes, offset + 2)} << 16;
}

inline float ReadLeFloat(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<float>(ReadLe32(bytes, offset));
}

inline void WriteLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteBe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value >> 8);
  bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

inline void WriteLe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  WriteLe16(bytes, offset, static_cast<std::uint16_t>(value));
  WriteLe16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

inline void WriteLeFloat(std::span<std::uint8_t> bytes, std::size_t offset, float value) {
  WriteLe32(bytes, offset, std::bit_cast<std::uint32_t>(value));
}

inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  AppendLe16(out, static_cast<std::uint16_t>(value));
  AppendLe16(out, static_cast<std::uint16_t>(value >> 16));
}

inline void AppendLeFloat(std::vector<std::uint8_t>& out, float value) {
  AppendLe32(out, std::bit_cast<std::uint32_t>(value));
}

inline void AppendBe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace quorin
