// FTP listing lines of the two server families, and lines that are neither.
#include <gtest/gtest.h>

#include "zmutil/ftp_listing.h"

namespace {

// 2026-06-15 12:00:00 UTC as "now".
constexpr std::int64_t kNow = 1781524800;

// Builds the expected time as UTC through timegm, so the zone of the machine plays no part. Years
// count from 1900 and months from 0: March 2026 becomes 126 and 2.
std::uint64_t At(int y, int mo, int d, int h, int mi) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  return zmutil::FileTimeFromUnix(timegm(&t));
}

TEST(FtpListing, ReadsUnixAndNtLinesWithTheServersTimes) {
  struct Case {
    const char* line;
    const char* name;
    std::uint64_t size;
    std::uint64_t time;
    bool directory;
  };
  // A Unix line with a time has no year: March 5 lies before "now" and gets 2026, while December
  // 24 would lie ahead and gets 2025. A line with a year has no time and means midnight. In the NT
  // form 12:05AM is 0:05 and 02:30PM is 14:30, and the years 24 and 99 become 2024 and 1999.
  const Case cases[] = {
      {"-rw-r--r--   1 owner group        1234 Mar 05 14:30 data.bin", "data.bin", 1234,
       At(2026, 3, 5, 14, 30), false},
      {"-rw-r--r--   1 owner group          12 Dec 24 09:15 last year.txt", "last year.txt", 12,
       At(2025, 12, 24, 9, 15), false},
      {"-rw-r--r--   1 owner group           5 Jan 02  2019 old.log\r", "old.log", 5,
       At(2019, 1, 2, 0, 0), false},
      {"drwxr-xr-x   2 owner group        4096 Jun 14 08:00 folder", "folder", 4096,
       At(2026, 6, 14, 8, 0), true},
      {"lrwxrwxrwx   1 owner group           7 Jun 14 08:00 link -> target", "link", 7,
       At(2026, 6, 14, 8, 0), false},
      {"03-05-24  02:30PM                 5678 report.csv", "report.csv", 5678,
       At(2024, 3, 5, 14, 30), false},
      {"12-31-99  12:05AM       <DIR>          archive", "archive", 0, At(1999, 12, 31, 0, 5),
       true},
  };
  for (const Case& c : cases) {
    const auto entry = zmutil::ParseFtpListingLine(c.line, kNow);
    // Stops the test on an empty result, which the lines below would otherwise dereference.
    ASSERT_TRUE(entry) << c.line;
    EXPECT_EQ(entry->name, c.name);
    EXPECT_EQ(entry->size, c.size) << c.line;
    EXPECT_EQ(entry->fileTime, c.time) << c.line;
    EXPECT_EQ(entry->isDirectory, c.directory) << c.line;
  }
}

TEST(FtpListing, SkipsTotalsBlanksAndMalformedLines) {
  // Each line breaks one field of an otherwise plausible entry; the last one has all fields but
  // the name.
  for (const char* line :
       {"total 12", "", "-rw-r--r-- 1 o g x Mar 05 14:30 bad-size",
        "-rw-r--r-- 1 o g 5 Foo 05 14:30 bad-month", "-rw-r--r-- 1 o g 5 Mar 05 25:30 bad-hour",
        "13-05-24  02:30PM  5 bad-month", "03-05-24  02:30XM  5 bad-half",
        "-rw-r--r-- 1 o g 5 Mar 05 14:30"})
    EXPECT_FALSE(zmutil::ParseFtpListingLine(line, kNow)) << line;
  const auto all = zmutil::ParseFtpListing(
      "total 2\r\ndrwxr-xr-x 2 o g 0 Jun 14 08:00 .\r\n-rw-r--r-- 1 o g 3 Jun 14 08:00 a\r\n",
      kNow);
  // The total line and the "." folder are dropped, which leaves the one file.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].name, "a");
}

}  // namespace
