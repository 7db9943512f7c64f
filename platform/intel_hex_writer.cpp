#include "platform/intel_hex_writer.h"

#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

void AppendRecord(std::string& out, std::uint8_t type, std::uint16_t address,
                  std::span<const std::uint8_t> data, const char* lineEnd) {
  char hex[3];
  std::uint8_t sum =
      static_cast<std::uint8_t>(data.size() + (address >> 8) + (address & 0xFF) + type);
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(data.size()));
  out += ':';
  out += hex;
  char head[7];
  std::snprintf(head, sizeof head, "%04X%02X", address, type);
  out += head;
  for (std::uint8_t b : data) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    out += hex;
    sum = static_cast<std::uint8_t>(sum + b);
  }
  std::snprintf(hex, sizeof hex, "%02X", static_cast<std::uint8_t>(0x100 - sum) & 0xFF);
  out += hex;
  out += lineEnd;
}

}  // namespace

std::string IntelHexWriter::Format(std::span<const HexSegment> segments) const {
  const std::size_t perRecord = std::clamp<std::size_t>(options_.recordBytes, 1, 255);
  std::string out;
  std::int64_t page = -1;
  std::vector<std::uint8_t> record;
  for (const HexSegment& segment : segments) {
    std::size_t at = 0;
    while (at < segment.bytes.size()) {
      const std::uint32_t address = segment.start + static_cast<std::uint32_t>(at);
      // A record never crosses a 64 KiB page.
      const std::size_t toPageEnd = 0x10000 - (address & 0xFFFF);
      const std::size_t count = std::min({perRecord, segment.bytes.size() - at, toPageEnd});
      if (static_cast<std::int64_t>(address >> 16) != page) {
        page = address >> 16;
        const std::uint8_t upper[2] = {static_cast<std::uint8_t>(page >> 8),
                                       static_cast<std::uint8_t>(page)};
        AppendRecord(out, 0x04, 0, upper, options_.lineEnd);
      }
      record.assign(segment.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    segment.bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
      if (options_.swapBytePairs)
        for (std::size_t i = 0; i + 1 < record.size(); i += 2) std::swap(record[i], record[i + 1]);
      AppendRecord(out, 0x00, static_cast<std::uint16_t>(address & 0xFFFF), record,
                   options_.lineEnd);
      at += count;
    }
  }
  AppendRecord(out, 0x01, 0, {}, options_.lineEnd);
  return out;
}

bool IntelHexWriter::Write(const std::filesystem::path& path,
                           std::span<const HexSegment> segments) const {
  // Through the one atomic writer: a failed write or rename leaves the old file and is false.
  return WriteFileAtomically(path, Format(segments));
}

}  // namespace platform
