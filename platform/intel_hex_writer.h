// Intel HEX output of memory segments: data records (type 00) of at most a given length,
// an extended linear address record (type 04) before the first record of every 64 KiB
// page, and the end-of-file record (type 01). The building block of every HEX file the
// system writes; a segment class that sorts and merges builds on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct HexSegment {
  std::uint32_t start = 0;  // byte address
  std::vector<std::uint8_t> bytes;
};

struct IntelHexOptions {
  std::size_t recordBytes = 32;  // 1..255
  bool swapBytePairs = false;    // bytes 1,0,3,2,... in every record (an odd tail as it is)
  const char* lineEnd = "\r\n";
};

class IntelHexWriter {
 public:
  explicit IntelHexWriter(IntelHexOptions options = {}) : options_(options) {}

  // The text of the segments in the order given, with the end record.
  std::string Format(std::span<const HexSegment> segments) const;
  // Writes the text through a temporary file and a rename; false (the old file kept) when
  // any write fails.
  bool Write(const std::filesystem::path& path, std::span<const HexSegment> segments) const;

 private:
  IntelHexOptions options_;
};

}  // namespace platform
