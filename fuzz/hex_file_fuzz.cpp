// Intel HEX files as the utility library reads them: any bytes either give the segments or
// E_FAIL with none, never a crash; segments read are written and read back with the same
// bytes at the same addresses (each record's byte pairs swapped, as the writer stores them).
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/fuzz_check.h"
#include "support/scratch_file.h"
#include "util/hex_file.h"

namespace {

using Placed = std::vector<std::pair<std::uint64_t, std::uint8_t>>;

// Every byte at its address, as the writer puts it: pairs swapped within each record of at
// most 64 bytes that ends at a 64 KiB page's end at the latest.
Placed AsWritten(const std::vector<HexSegment>& segments) {
  Placed placed;
  for (const HexSegment& s : segments) {
    for (std::size_t done = 0, k = 0; done < s.bytes.size(); done += k) {
      const std::size_t toPageEnd = 0x10000 - ((s.start + done) & 0xFFFF);
      k = std::min({CHexFile::kBytesPerRecord, s.bytes.size() - done, toPageEnd});
      for (std::size_t i = 0; i < k; ++i) {
        std::size_t from = (i + 1 < k || k % 2 == 0) ? (i ^ 1) : i;
        placed.emplace_back(std::uint64_t{s.start} + done + i, s.bytes[done + from]);
      }
    }
  }
  std::sort(placed.begin(), placed.end());
  return placed;
}

Placed AsRead(const std::vector<HexSegment>& segments) {
  Placed placed;
  for (const HexSegment& s : segments)
    for (std::size_t i = 0; i < s.bytes.size(); ++i)
      placed.emplace_back(std::uint64_t{s.start} + i, s.bytes[i]);
  std::sort(placed.begin(), placed.end());
  return placed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CHexFile hex;
  const HRESULT read = hex.Read(fuzz::WriteScratchFile("in.hex", {data, size}));
  FUZZ_CHECK(read == S_OK || read == E_FAIL);
  if (read != S_OK) return FUZZ_CHECK(hex.Segments().empty()), 0;
  FUZZ_CHECK(!hex.Segments().empty());
  for (const HexSegment& s : hex.Segments()) FUZZ_CHECK(!s.bytes.empty());
  // Records wrap no address: a record that would run past 4 GiB cannot be written back.
  for (const HexSegment& s : hex.Segments())
    if (std::uint64_t{s.start} + s.bytes.size() > 0x100000000ull) return 0;

  const Placed expected = AsWritten(hex.Segments());
  const auto out = fuzz::ScratchDir() / "out.hex";
  FUZZ_CHECK(hex.Write(out) == S_OK);
  CHexFile back;
  FUZZ_CHECK(back.Read(out) == S_OK);
  FUZZ_CHECK(AsRead(back.Segments()) == expected);
  return 0;
}
