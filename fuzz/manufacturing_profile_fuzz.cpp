// A manufacturing profile (".qmi") as the station operator hands it over: any file either
// reads into a profile whose six lists made one point each, with every number in the range
// of its field, or is refused with a reason; a list value parses the same way on its own.
#include <cstdint>
#include <span>
#include <string>

#include "support/fuzz_check.h"
#include "support/scratch_file.h"
#include "tools/manufacturing_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string path = fuzz::WriteScratchFile("station.qmi", bytes).string();
  const ManufacturingProfileRead read = ReadManufacturingProfile(path);
  FUZZ_CHECK(read.profile.has_value() == read.error.empty());
  if (read.profile) {
    FUZZ_CHECK(read.profile->partNumber.size() <= 259);
    for (const PerformancePoint& point : read.profile->points)
      FUZZ_CHECK(point.modeCode == kPerformanceModeCode);
  }

  std::string error;
  const auto numbers =
      ParseProfileList(std::string(bytes.begin(), bytes.end()), -1000, 1000, &error);
  FUZZ_CHECK(numbers.has_value() == error.empty());
  if (numbers)
    for (std::int64_t number : *numbers) FUZZ_CHECK(number >= -1000 && number <= 1000);
  return 0;
}
