// FTP directory listings as servers send them: every entry has a name from its own line
// (no line break, no blank first for NT lines), lists agree with the lines read alone, and
// "." and ".." never appear.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/fuzz_bytes.h"
#include "support/fuzz_check.h"
#include "zmutil/ftp_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzBytes input(data, size);
  std::int64_t now = 0;
  for (int i = 0; i < 5; ++i) now = now << 8 | input.Byte();  // up to about 34800 years
  const std::string_view listing = input.RestText();
  const auto entries = zmutil::ParseFtpListing(listing, now);
  std::size_t next = 0;
  std::string_view rest = listing;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto entry = zmutil::ParseFtpListingLine(line, now);
    if (!entry || entry->name == "." || entry->name == "..") continue;
    FUZZ_CHECK(next < entries.size());
    FUZZ_CHECK(entries[next].name == entry->name);
    FUZZ_CHECK(entries[next].fileTime == entry->fileTime);
    FUZZ_CHECK(!entry->name.empty());
    FUZZ_CHECK(entry->name.find('\n') == std::string::npos);
    FUZZ_CHECK(line.find(entry->name) != std::string_view::npos);
    ++next;
  }
  FUZZ_CHECK(next == entries.size());
  return 0;
}
