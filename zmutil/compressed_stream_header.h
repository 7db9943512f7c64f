// The 60-byte header of the library's compressed streams and files, little-endian:
//   0  "ZMQV"   4 "ZLIB"   8 stream identifier (GUID, 16 bytes)   24 version (u32, 1)
//   28 caller's data (0 to 31 bytes, the rest zero)
// One zlib stream (RFC 1950) follows it and nothing after that.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/guid.h"

namespace zmutil {

inline constexpr std::size_t kCompressedHeaderSize = 60;
inline constexpr std::size_t kMaxCallerDataSize = 31;
inline constexpr std::uint32_t kCompressedFormatVersion = 1;

using CompressedHeaderBytes = std::array<std::uint8_t, kCompressedHeaderSize>;

struct CompressedStreamHeader {
  GUID streamId{};
  std::uint32_t version = kCompressedFormatVersion;
  std::array<std::uint8_t, 32> callerData{};

  // The header for `streamId` with up to 31 bytes of caller data (more are cut off; the
  // caller checks the length first).
  static CompressedStreamHeader Make(const GUID& streamId, std::span<const std::uint8_t> data);

  CompressedHeaderBytes ToBytes() const;

  // The header in `bytes`: none unless they are exactly 60 bytes with both magics and
  // version 1.
  static std::optional<CompressedStreamHeader> Parse(std::span<const std::uint8_t> bytes);
};

// An object with identifier `objectId` restores the stream: AnyStreamId takes any header.
bool HeaderMatches(const CompressedStreamHeader& header, const GUID& objectId);

}  // namespace zmutil
