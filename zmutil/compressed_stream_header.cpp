/*
 * Converts a stream header between its struct and its fixed byte layout. Make and ToBytes serve
 * the writing side; Parse reverses ToBytes and yields nothing for bytes it does not recognise, and
 * HeaderMatches then decides whether an object may take the stream.
 */
#include "zmutil/compressed_stream_header.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_codec.h"
#include "zmutil/zm_util_objects.h"

namespace zmutil {

namespace {
constexpr char kMagic[8] = {'Z', 'M', 'Q', 'V', 'Z', 'L', 'I', 'B'};
constexpr std::size_t kIdAt = 8;
constexpr std::size_t kVersionAt = 24;
// The 32 bytes of caller data from here end at 60, the header size.
constexpr std::size_t kDataAt = 28;
}  // namespace

CompressedStreamHeader CompressedStreamHeader::Make(const GUID& streamId,
                                                    std::span<const std::uint8_t> data) {
  CompressedStreamHeader header;
  header.streamId = streamId;
  // At most 31 of the 32 bytes are filled, so the last stays zero.
  std::copy_n(data.begin(), std::min(data.size(), kMaxCallerDataSize), header.callerData.begin());
  return header;
}

CompressedHeaderBytes CompressedStreamHeader::ToBytes() const {
  CompressedHeaderBytes bytes{};
  std::memcpy(bytes.data(), kMagic, sizeof kMagic);
  const auto id = platform::GuidToBytes(streamId);
  std::copy(id.begin(), id.end(), bytes.begin() + kIdAt);
  platform::WriteLe32(bytes, kVersionAt, version);
  std::copy(callerData.begin(), callerData.end(), bytes.begin() + kDataAt);
  return bytes;
}

std::optional<CompressedStreamHeader> CompressedStreamHeader::Parse(
    std::span<const std::uint8_t> bytes) {
  // The size check comes first, since the fixed offsets below rely on it.
  if (bytes.size() != kCompressedHeaderSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  CompressedStreamHeader header;
  header.version = platform::ReadLe32(bytes, kVersionAt);
  if (header.version != kCompressedFormatVersion) return std::nullopt;
  header.streamId = platform::GuidFromBytes(bytes.subspan<kIdAt, 16>());
  // All 32 bytes are copied; the header records no length for the caller's data.
  std::copy_n(bytes.begin() + kDataAt, header.callerData.size(), header.callerData.begin());
  return header;
}

bool HeaderMatches(const CompressedStreamHeader& header, const GUID& objectId) {
  // The wildcard counts only as the object's identifier, not as the header's.
  return objectId == AnyStreamId || objectId == header.streamId;
}

}  // namespace zmutil
