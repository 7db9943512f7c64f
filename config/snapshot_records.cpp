#include "config/snapshot_records.h"

#include <bit>
#include <cstring>

#include "config/ole_date.h"
#include "platform/byte_codec.h"
#include "platform/text.h"

namespace {

// The A/D and history headers share one shape: three 32-bit fields and 8 reserved bytes.
std::array<std::uint8_t, 20> EncodeCountHeader(std::int32_t a, std::int32_t b, std::int32_t c) {
  std::array<std::uint8_t, 20> bytes{};
  platform::WriteLe32(bytes, 0, static_cast<std::uint32_t>(a));
  platform::WriteLe32(bytes, 4, static_cast<std::uint32_t>(b));
  platform::WriteLe32(bytes, 8, static_cast<std::uint32_t>(c));
  return bytes;
}

std::int32_t GetInt32(std::span<const std::uint8_t, 20> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(platform::ReadLe32(bytes, offset));
}

}  // namespace

std::string FileStreamName(int fileId) { return "QuorinFile_" + std::to_string(fileId); }

bool FileStreamHeader::IsAcceptable() const {
  return std::memcmp(tag.data(), "QFLE", 4) == 0 && size > 0 && size < kSizeLimit;
}

std::array<std::uint8_t, FileStreamHeader::kBytes> FileStreamHeader::Encode() const {
  std::array<std::uint8_t, kBytes> bytes{};
  std::memcpy(bytes.data(), tag.data(), 4);
  platform::WriteLe32(bytes, 4, fileId);
  platform::WriteLe32(bytes, 8, size);
  return bytes;
}

FileStreamHeader FileStreamHeader::Decode(std::span<const std::uint8_t, kBytes> bytes) {
  FileStreamHeader header;
  std::memcpy(header.tag.data(), bytes.data(), 4);
  header.fileId = platform::ReadLe32(bytes, 4);
  header.size = platform::ReadLe32(bytes, 8);
  return header;
}

std::array<std::uint8_t, A2dStreamHeader::kBytes> A2dStreamHeader::Encode() const {
  return EncodeCountHeader(count, captureStart, clockCode);
}

A2dStreamHeader A2dStreamHeader::Decode(std::span<const std::uint8_t, kBytes> bytes) {
  return {GetInt32(bytes, 0), GetInt32(bytes, 4), GetInt32(bytes, 8)};
}

std::array<std::uint8_t, HistStreamHeader::kBytes> HistStreamHeader::Encode() const {
  return EncodeCountHeader(count, fillCount, dataType);
}

HistStreamHeader HistStreamHeader::Decode(std::span<const std::uint8_t, kBytes> bytes) {
  return {GetInt32(bytes, 0), GetInt32(bytes, 4), GetInt32(bytes, 8)};
}

std::u16string CutUtf16(std::string_view utf8, std::size_t units) {
  std::u16string text = platform::Utf8ToUtf16(utf8);
  if (text.size() > units) {
    text.resize(units);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  }
  return text;
}

SnapshotDescription SnapshotDescription::Now(std::string_view comment) {
  SnapshotDescription description;
  description.time = CurrentOleDate();
  description.comment = platform::Utf16ToUtf8(CutUtf16(comment, kMaxCommentUnits));
  return description;
}

std::array<std::uint8_t, SnapshotDescription::kBytes> SnapshotDescription::Encode() const {
  std::array<std::uint8_t, kBytes> bytes{};
  platform::WriteLeDouble(bytes, 0, time);
  const std::u16string text = CutUtf16(comment, kMaxCommentUnits);
  for (std::size_t i = 0; i < text.size(); ++i) {
    platform::WriteLe16(bytes, 8 + 2 * i, static_cast<std::uint16_t>(text[i]));
  }
  return bytes;
}

SnapshotDescription SnapshotDescription::Decode(std::span<const std::uint8_t, kBytes> bytes) {
  SnapshotDescription description;
  description.time = platform::ReadLeDouble(bytes, 0);
  std::u16string text;
  for (std::size_t i = 0; i < kCommentUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(platform::ReadLe16(bytes, 8 + 2 * i));
    if (unit == 0) break;
    text.push_back(unit);
  }
  description.comment = platform::Utf16ToUtf8(text);
  return description;
}
