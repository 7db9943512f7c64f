// The instrument's identification record as it comes off the line: only the two known
// forms decode, the old one into the current form, and every field reads inside the record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "comm/unit_info.h"
#include "support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<DecodedUnitInfo> decoded = DecodeUnitInfo(bytes);
  if (decoded) {
    const UnitInfo& info = decoded->info;
    FUZZ_CHECK(size == (decoded->fromOldForm ? UnitInfo::kOldBytes : UnitInfo::kBytes));
    FUZZ_CHECK(info.Tag() == "QRNE" && info.FormatVersion() == UnitInfo::kFormatVersion);
    // Everything but the tag and version words comes over as it stood; the old form's
    // flags (at 44) are repeated at 48.
    FUZZ_CHECK(
        std::memcmp(info.Bytes().data() + 6, data + 6, (decoded->fromOldForm ? 48 : 52) - 6) == 0);
    if (decoded->fromOldForm) FUZZ_CHECK(info.Flags() == info.FlashUsedWords());
    FUZZ_CHECK(info.IsSameUnit(info));
    FUZZ_CHECK(info.IdentityText().size() >= 17);
  }

  // Any bytes as a record, as the data object holds a record it was handed.
  const UnitInfo raw(bytes);
  for (std::size_t offset = 0; offset <= UnitInfo::kBytes + 4; ++offset) {
    raw.Word(offset);
    raw.DWord(offset);
  }
  FUZZ_CHECK(std::memcmp(raw.Bytes().data(), data, std::min(size, UnitInfo::kBytes)) == 0);
  FUZZ_CHECK(!raw.IsSameUnit(UnitInfo::BeforeFirstIdentification()) ||
             std::memcmp(raw.Identity().data(),
                         UnitInfo::BeforeFirstIdentification().Identity().data(),
                         UnitInfo::kIdentityBytes) == 0);
  raw.IdentityText();
  raw.FirmwareDate();
  return 0;
}
