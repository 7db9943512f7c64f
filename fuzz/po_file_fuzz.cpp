// Language files (.po) as the utility library reads them: any bytes either give entries
// whose texts are well-formed UTF-8 or the reader's error, never a crash or a read past the
// input; the same bytes read again give the same entries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/fuzz_check.h"
#include "toolkit/id_exception.h"
#include "util/po_file.h"

namespace {

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t length = b < 0x80             ? 1
                               : (b & 0xE0) == 0xC0 ? 2
                               : (b & 0xF0) == 0xE0 ? 3
                               : (b & 0xF8) == 0xF0 ? 4
                                                    : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<PoEntry> entries;
  try {
    entries = ParsePoText(bytes, "fuzz.po");
  } catch (const StreamingException& e) {
    FUZZ_CHECK(e.Message().rfind("Unable to translate file (fuzz.po) - ", 0) == 0);
    return 0;
  }
  for (const PoEntry& entry : entries) {
    FUZZ_CHECK(IsUtf8(entry.msgid) && IsUtf8(entry.msgstr) && IsUtf8(entry.name));
    for (const std::string& comment : entry.comments) FUZZ_CHECK(IsUtf8(comment));
    FUZZ_CHECK(entry.fuzzy == 0 || entry.fuzzy == 1);
  }
  const std::vector<PoEntry> again = ParsePoText(bytes, "fuzz.po");
  FUZZ_CHECK(again.size() == entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    FUZZ_CHECK(again[i].msgid == entries[i].msgid && again[i].msgstr == entries[i].msgstr &&
               again[i].id == entries[i].id);
  return 0;
}
