// A ".kavixini" file as the operator picks it, and the instrument's file 18 as it comes off
// the line: only a whole file with the right magic, version, size and checksum decodes, it
// re-encodes to the same bytes, and every record field reads inside its 288 bytes.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "support/fuzz_check.h"
#include "tools/kavix_init_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<KavixInitRecord> decoded = DecodeKavixFile(bytes);
  if (decoded) {
    FUZZ_CHECK(size == kKavixFileBytes);
    const auto again = EncodeKavixFile(*decoded);
    // The reserved bytes are not kept, so only the part up to them must come back.
    FUZZ_CHECK(std::equal(again.begin(), again.begin() + 300, data));
  }

  const KavixInitRecord record(bytes);
  FUZZ_CHECK(record.PointCount() <= kKavixMaxPoints);
  for (std::size_t i = 0; i <= kKavixMaxPoints; ++i) record.Flow(i);
  const std::string pid = KavixPidConfigurationCsv(record);
  FUZZ_CHECK(static_cast<std::size_t>(std::count(pid.begin(), pid.end(), '\n')) ==
             std::max<std::size_t>(record.PointCount(), 1));
  return 0;
}
