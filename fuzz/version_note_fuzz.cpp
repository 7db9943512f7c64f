// A version record (the descriptor of the version note) as VerQueryValue answers it: a
// record of any shape gives its values or nothing, and every value lies inside the record.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/version_note.h"
#include "support/fuzz_bytes.h"
#include "support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes name a value to ask for (up to a zero), the rest is the record.
  fuzz::FuzzBytes input(data, size);
  const std::uint8_t nameLength = input.Byte() % 48;
  const auto nameBytes = input.Take(nameLength);
  const std::string asked(nameBytes.begin(), nameBytes.end());
  const std::string record(input.RestText());
  const std::string_view block(record);

  const bool whole =
      block.size() >= platform::kVersionFixedSize + platform::kVersionTranslationSize;
  const auto fixed = platform::QueryVersionValue(block, "\\");
  FUZZ_CHECK(fixed.has_value() == whole);
  if (fixed)
    FUZZ_CHECK(fixed->size() == platform::kVersionFixedSize && fuzz::IsWithin(*fixed, block));
  const auto translation = platform::QueryVersionValue(block, "\\varfileinfo\\TRANSLATION");
  FUZZ_CHECK(translation.has_value() == whole);

  for (const std::string& key : {asked, std::string("\\StringFileInfo\\040904b0\\") + asked,
                                 std::string("\\StringFileInfo\\0409fde9\\FileVersion")}) {
    if (const auto value = platform::QueryVersionValue(block, key))
      FUZZ_CHECK(fuzz::IsWithin(*value, block));
  }
  if (!translation) return 0;
  // Every text the record holds, asked for by its own key and translation.
  char prefix[32];
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*translation)[i]); };
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04X%04X\\", byte(0) | byte(1) << 8,
                byte(2) | byte(3) << 8);
  std::size_t pos = platform::kVersionFixedSize + platform::kVersionTranslationSize;
  for (int pairs = 0; pairs < 16 && pos < block.size(); ++pairs) {
    const std::size_t keyEnd = block.find('\0', pos);
    if (keyEnd == std::string_view::npos || keyEnd == pos) break;
    const std::string_view key = block.substr(pos, keyEnd - pos);
    const std::size_t valueEnd = block.find('\0', keyEnd + 1);
    if (valueEnd == std::string_view::npos) break;
    const auto value = platform::QueryVersionValue(block, std::string(prefix) + std::string(key));
    // The first pair of a key is the one found; a key seen before may answer another value.
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(fuzz::IsWithin(*value, block));
    pos = valueEnd + 1;
  }
  return 0;
}
