// Little-endian reads and writes of 16- and 32-bit values at a byte pointer, for the
// explicit codecs of the file records (the caller has checked the bytes are there).
#pragma once

#include <cstdint>

inline std::uint16_t GetLe16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline std::uint32_t GetLe32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(GetLe16(at)) | static_cast<std::uint32_t>(GetLe16(at + 2))
                                                       << 16;
}

inline void PutLe16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutLe32(std::uint8_t* at, std::uint32_t value) {
  PutLe16(at, static_cast<std::uint16_t>(value));
  PutLe16(at + 2, static_cast<std::uint16_t>(value >> 16));
}
