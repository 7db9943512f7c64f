// Directory listings of FTP servers (the LIST reply): Unix "ls -l" lines and Windows NT
// lines, each into a name, a size and the last-write time as the server reports it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zmutil {

struct FtpListingEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t fileTime = 0;  // Windows file time (100 ns since 1601), no zone applied
  bool isDirectory = false;
};

// One listing line; none for lines that are neither form (a "total" line, a blank one).
// `now` (seconds since 1970, the server's calendar) decides the year of Unix entries that
// show a time instead of a year, as ls does: the latest year that is not more than a day
// or so in the future.
std::optional<FtpListingEntry> ParseFtpListingLine(std::string_view line, std::int64_t now);

// Every entry of a LIST reply, in the server's order; "." and ".." are left out.
std::vector<FtpListingEntry> ParseFtpListing(std::string_view listing, std::int64_t now);

// Seconds since 1970 to a Windows file time.
std::uint64_t FileTimeFromUnix(std::int64_t seconds);

}  // namespace zmutil
