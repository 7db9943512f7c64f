// CHexFile: a memory image as a list of address segments, read from and written to an
// Intel HEX file. Data are written with byte-pair swapping (bytes 1, 0, 3, 2, ... of each
// record), so reading a written file gives each pair swapped back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/hresult.h"
#include "platform/intel_hex_writer.h"

using HexSegment = platform::HexSegment;

class CHexFile {
 public:
  // Longest line read: a longer one ends the reading, the lines before it count.
  static constexpr std::size_t kMaxLineLength = 510;
  // Adjacent segments are joined while the first holds fewer bytes than this.
  static constexpr std::size_t kMergeLimit = 4096;
  static constexpr std::size_t kBytesPerRecord = 64;

  // Replaces the list with the file's segments: S_OK when at least one was read, E_FAIL
  // when the file cannot be read, holds no data or a bad record (the list is then empty).
  // Lines may end in LF or CR LF.
  HRESULT Read(const std::filesystem::path& name);
  // Sorts and merges the list and writes it in records of 64 bytes (none crossing a 64 KiB
  // page, each page named by an extended linear address record, the first one too),
  // ending with the end-of-file record, through a temporary file that replaces
  // `name` only when complete. S_FALSE (and no file) when the list is empty; E_FAIL when
  // the file cannot be written. The last byte of a record of odd length has no partner
  // and is written as it is.
  HRESULT Write(const std::filesystem::path& name);

  std::vector<HexSegment>& Segments() { return segments_; }
  const std::vector<HexSegment>& Segments() const { return segments_; }

  // Stable sort by start address, then joins each segment with the ones that follow it
  // without a gap while it holds fewer than kMergeLimit bytes.
  static void SortAndMerge(std::vector<HexSegment>& segments);

 private:
  std::vector<HexSegment> segments_;
};
