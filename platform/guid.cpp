/*
 * Converts a GUID to its text form and to and from its 16-byte stored form; GuidToBytes and
 * GuidFromBytes use the same offsets and must change together.
 */
#include "platform/guid.h"

#include <algorithm>
#include <cstdio>

#include "platform/byte_codec.h"

namespace platform {

std::string FormatGuid(const GUID& g) {
  // 38 characters and the closing zero that snprintf writes.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return std::string(text, 38);
}

std::array<std::uint8_t, 16> GuidToBytes(const GUID& g) {
  std::array<std::uint8_t, 16> b{};
  // Data1 0x12345678 is stored as 78 56 34 12.
  WriteLe32(b, 0, g.Data1);
  WriteLe16(b, 4, g.Data2);
  WriteLe16(b, 6, g.Data3);
  std::copy(std::begin(g.Data4), std::end(g.Data4), b.begin() + 8);
  return b;
}

GUID GuidFromBytes(std::span<const std::uint8_t, 16> b) {
  GUID g{};
  g.Data1 = ReadLe32(b, 0);
  g.Data2 = ReadLe16(b, 4);
  g.Data3 = ReadLe16(b, 6);
  std::copy(b.begin() + 8, b.end(), std::begin(g.Data4));
  return g;
}

}  // namespace platform
