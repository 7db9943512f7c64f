/*
 * Computes the CRC from look-up tables built at compile time. Crc16 takes eight bytes per round
 * and finishes the rest with Step; the prefix check and the accumulator go through Step alone,
 * because they need the running value between bytes or calls. Both ways give the same result for
 * the same bytes.
 */
#include "platform/crc16.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Entry i is the register after the eight bits of i are shifted out; entry 1 runs 0xA001, 0xF001,
// 0xD801 and on to 0xC0C1.
constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = static_cast<std::uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u)
                       : static_cast<std::uint16_t>(crc >> 1);
    }
    table[i] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

// The tables for eight bytes at a time ("slicing by eight"): kSlices[k][i] is the CRC of
// byte i followed by k zero bytes, so that eight independent look-ups replace eight
// dependent steps.
constexpr std::size_t kSliceBytes = 8;
constexpr std::array<std::array<std::uint16_t, 256>, kSliceBytes> MakeSlices() {
  std::array<std::array<std::uint16_t, 256>, kSliceBytes> slices{};
  slices[0] = kTable;
  for (std::size_t k = 1; k < kSliceBytes; ++k)
    for (unsigned i = 0; i < 256; ++i) {
      const std::uint16_t previous = slices[k - 1][i];
      // Step's formula with a zero byte, so slice k follows from slice k - 1.
      slices[k][i] = static_cast<std::uint16_t>((previous >> 8) ^ kTable[previous & 0xFFu]);
    }
  return slices;
}

constexpr auto kSlices = MakeSlices();

inline std::uint16_t Step(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFFu]);
}

}  // namespace

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length) {
  std::uint16_t crc = 0xFFFF;
  std::size_t i = 0;
  for (; i + kSliceBytes <= length; i += kSliceBytes) {
    std::uint64_t x;
    std::memcpy(&x, bytes + i, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    // The old CRC reaches only the first two bytes of the block. The first byte has seven more
    // after it, hence slice 7.
    x ^= crc;
    crc = static_cast<std::uint16_t>(kSlices[7][x & 0xFFu] ^ kSlices[6][(x >> 8) & 0xFFu] ^
                                     kSlices[5][(x >> 16) & 0xFFu] ^ kSlices[4][(x >> 24) & 0xFFu] ^
                                     kSlices[3][(x >> 32) & 0xFFu] ^ kSlices[2][(x >> 40) & 0xFFu] ^
                                     kSlices[1][(x >> 48) & 0xFFu] ^ kSlices[0][x >> 56]);
  }
  for (; i < length; ++i) crc = Step(crc, bytes[i]);
  return crc;
}

void AppendCrc16(std::uint8_t* buffer, std::size_t length) {
  // Below 2, length - 2 would wrap to a huge count.
  if (length < 3) return;
  const std::uint16_t crc = Crc16(buffer, length - 2);
  buffer[length - 2] = static_cast<std::uint8_t>(crc & 0xFFu);
  buffer[length - 1] = static_cast<std::uint8_t>(crc >> 8);
}

bool IsCrcPrefixFree(const std::uint8_t* bytes, std::size_t length) {
  if (length <= 2) return false;
  std::uint16_t crc = 0xFFFF;
  // The last byte is left out, since a complete frame may end at 0.
  for (std::size_t i = 0; i + 1 < length; ++i) {
    crc = Step(crc, bytes[i]);
    if (crc == 0) return false;
  }
  return true;
}

void Crc16Accumulator::AddBytes(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) value_ = Step(value_, bytes[i]);
}

void Crc16Accumulator::AddWords(const std::uint16_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // Shifts keep the order the same on any host: 0x1234 feeds 0x34, then 0x12.
    value_ = Step(value_, static_cast<std::uint8_t>(words[i] & 0xFFu));
    value_ = Step(value_, static_cast<std::uint8_t>(words[i] >> 8));
  }
}
