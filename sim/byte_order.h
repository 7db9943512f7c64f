// Byte codecs of the instrument's wire and record formats: its own data little-endian, the
// standard Modbus register frames big-endian. Readers take a span and answer 0 past its end,
// so a short frame can never be read beyond.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

inline std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::uint16_t ReadBe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline void WriteLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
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

}  // namespace sim
