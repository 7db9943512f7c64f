// The Modbus CRC-16 (reflected polynomial 0xA001, initial value 0xFFFF, no final XOR) that
// guards every frame on the instrument line and every instrument file record. The value is
// stored low byte first, so the CRC over an intact frame or record, CRC included, is 0.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC of length bytes.
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length);

// buffer holds length bytes, the last two of them free: when length is at least 3, the CRC
// of the first length - 2 bytes goes there, low byte first. Shorter buffers are left alone.
void AppendCrc16(std::uint8_t* buffer, std::size_t length);

// False when length is 2 or less, or when the running CRC reaches 0 before the last byte
// (a prefix of the bytes would already pass as a complete frame); true otherwise.
bool IsCrcPrefixFree(const std::uint8_t* bytes, std::size_t length);

// One running CRC fed piece by piece.
class Crc16Accumulator {
 public:
  void Reset() { value_ = 0xFFFF; }
  void AddBytes(const std::uint8_t* bytes, std::size_t count);
  // Each word low byte first, then high byte (the order the words have in a record).
  void AddWords(const std::uint16_t* words, std::size_t count);
  std::uint16_t Value() const { return value_; }

 private:
  std::uint16_t value_ = 0xFFFF;
};
