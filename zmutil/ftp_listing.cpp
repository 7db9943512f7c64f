/*
 * Turns the text of an FTP directory listing into entries. ParseFtpListing cuts the text into
 * lines, and ParseFtpListingLine picks the NT or Unix parser by the first character. Both parsers
 * split a line into blank-separated fields with the name as the remainder, check each part, and
 * build the time through DaysFromCivil and FileTimeFromUnix. A line that fails a check gives no
 * entry and does not stop the rest.
 */
#include "zmutil/ftp_listing.h"

#include <array>
#include <charconv>
#include <cstring>

namespace zmutil {

namespace {

// The 134774 days from 1601-01-01 to 1970-01-01, times 86400.
constexpr std::int64_t kUnixToFileTimeSeconds = 11644473600;

// Returns up to `count` fields, fewer when the line runs out, so callers must check the size
// before indexing. The fields and `rest` are views into `line` and must not outlive it.
std::vector<std::string_view> Fields(std::string_view line, std::size_t count,
                                     std::string_view& rest) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (fields.size() < count) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(i, end - i));
    i = end;
  }
  // The name is the rest after the single blank that follows the last field (names may
  // begin with blanks of their own).
  if (i < line.size()) ++i;
  rest = i <= line.size() ? line.substr(i) : std::string_view();
  return fields;
}

template <class T>
bool Number(std::string_view text, T& value) {
  // The whole text must be a number that fits T: "12a" and an overflowing value both fail.
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

int MonthOf(std::string_view name) {
  static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
  // Exactly three letters are needed, as the loop below reads three. Setting bit 0x20 makes
  // letters lower case, so "Jan" and "JAN" both match; 0 means no month.
  if (name.size() != 3) return 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    bool same = true;
    for (std::size_t k = 0; k < 3; ++k) same &= (name[k] | 0x20) == kMonths[m][k];
    if (same) return static_cast<int>(m) + 1;
  }
  return 0;
}

// Days since 1970-01-01 of a civil date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from 1 March here, which puts a leap day at the end of the year; January and
  // February belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

std::int64_t YearOf(std::int64_t seconds) {
  // Rounds down for times before 1970 too: -1 second is day -1, not day 0.
  std::int64_t days = seconds / 86400 - (seconds % 86400 < 0);
  // A first guess that the loops below correct. Day 365 gives 1970, and the first loop moves it to
  // 1971.
  std::int64_t y = 1970 + days / 366;
  while (DaysFromCivil(y + 1, 1, 1) <= days) ++y;
  while (DaysFromCivil(y, 1, 1) > days) --y;
  return y;
}

bool ValidDate(std::int64_t year, int month, int day) {
  // File times start in 1601, so an earlier year would make the sum in FileTimeFromUnix negative.
  return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::optional<FtpListingEntry> ParseUnix(std::string_view line, std::int64_t now) {
  std::string_view name;
  const auto f = Fields(line, 8, name);
  // Eight fields come before the name: mode, links, owner, group, size, month, day, and a time or
  // year.
  if (f.size() < 8 || name.empty()) return std::nullopt;
  const char kind = f[0][0];
  // The mode is a type letter and nine permission letters; longer ones, with a trailing "+" for
  // instance, pass.
  if (f[0].size() < 10 || std::strchr("-dlbcps", kind) == nullptr) return std::nullopt;
  FtpListingEntry entry;
  entry.isDirectory = kind == 'd';
  if (!Number(f[4], entry.size)) return std::nullopt;
  const int month = MonthOf(f[5]);
  int day = 0;
  if (!month || !Number(f[6], day)) return std::nullopt;
  std::int64_t year = 0;
  int hour = 0, minute = 0;
  if (const auto colon = f[7].find(':'); colon != std::string_view::npos) {
    if (!Number(f[7].substr(0, colon), hour) || !Number(f[7].substr(colon + 1), minute) ||
        hour > 23 || minute > 59)
      return std::nullopt;
    // Starts from the current year. With `now` on 10 January 2024, "Dec 30" would lie ahead and
    // becomes 2023, while "Jan 11" stays in 2024 thanks to the day of slack.
    year = YearOf(now);
    if (!ValidDate(year, month, day)) return std::nullopt;
    // A time instead of a year: within the last half year, so never far in the future.
    if ((DaysFromCivil(year, month, day) - 1) * 86400 > now) --year;
  } else if (!Number(f[7], year)) {
    return std::nullopt;
  }
  // Checked again for a year read from the line or just reduced by one.
  if (!ValidDate(year, month, day)) return std::nullopt;
  // Links are listed as "name -> target" and only the name is kept. Other kinds may contain the
  // arrow in their names.
  if (kind == 'l') {
    if (const auto arrow = name.find(" -> "); arrow != std::string_view::npos)
      name = name.substr(0, arrow);
  }
  entry.name = std::string(name);
  entry.fileTime =
      FileTimeFromUnix(DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60);
  return entry;
}

// "MM-DD-YY  HH:MMAM  <DIR>|size  name"
std::optional<FtpListingEntry> ParseNt(std::string_view line) {
  std::string_view name;
  const auto f = Fields(line, 3, name);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (f.size() < 3 || name.empty() || f[0].size() != 8 || f[0][2] != '-' || f[0][5] != '-')
    return std::nullopt;
  int month = 0, day = 0, yy = 0, hour = 0, minute = 0;
  if (!Number(f[0].substr(0, 2), month) || !Number(f[0].substr(3, 2), day) ||
      !Number(f[0].substr(6, 2), yy))
    return std::nullopt;
  const std::string_view t = f[1];
  if (t.size() != 7 || t[2] != ':' || !Number(t.substr(0, 2), hour) ||
      !Number(t.substr(3, 2), minute) || hour < 1 || hour > 12 || minute > 59)
    return std::nullopt;
  const char half = static_cast<char>(t[5] | 0x20);
  if ((half != 'a' && half != 'p') || (t[6] | 0x20) != 'm') return std::nullopt;
  // 12 counts as 0 in each half of the day: 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
  hour = hour % 12 + (half == 'p' ? 12 : 0);
  // Two-digit years turn at 70: 69 is 2069 and 70 is 1970.
  const std::int64_t year = yy < 70 ? 2000 + yy : 1900 + yy;
  if (!ValidDate(year, month, day)) return std::nullopt;
  FtpListingEntry entry;
  if (f[2] == "<DIR>") {
    entry.isDirectory = true;
  } else if (!Number(f[2], entry.size)) {
    return std::nullopt;
  }
  entry.name = std::string(name);
  entry.fileTime =
      FileTimeFromUnix(DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60);
  return entry;
}

}  // namespace

std::uint64_t FileTimeFromUnix(std::int64_t seconds) {
  // Seconds become units of 100 ns, so 0 gives 116444736000000000.
  return static_cast<std::uint64_t>(seconds + kUnixToFileTimeSeconds) * 10000000u;
}

std::optional<FtpListingEntry> ParseFtpListingLine(std::string_view line, std::int64_t now) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty()) return std::nullopt;
  // An NT line starts with its month number and a Unix line with its type letter. A "total" line
  // goes to the Unix parser and is refused there.
  if (line[0] >= '0' && line[0] <= '9') return ParseNt(line);
  return ParseUnix(line, now);
}

std::vector<FtpListingEntry> ParseFtpListing(std::string_view listing, std::int64_t now) {
  std::vector<FtpListingEntry> entries;
  while (!listing.empty()) {
    const auto end = listing.find('\n');
    // Without a final newline `end` is npos, and substr then takes all that is left as the last
    // line.
    const std::string_view line = listing.substr(0, end);
    listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
    if (auto entry = ParseFtpListingLine(line, now);
        entry && entry->name != "." && entry->name != "..")
      entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace zmutil
