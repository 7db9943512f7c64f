// OLE automation dates of known times, both ways.
#include "config/ole_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Takes the year and month as written and converts them to tm's years since 1900 and months from
// 0. Nothing is range-checked, so month 13 or second -1 reaches the code under test as it is.
std::tm Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

struct KnownDate {
  std::tm time;
  double date;
};

TEST(OleDate, KnownTimesBothWays) {
  // The time 9:05:03 is 9 * 3600 + 5 * 60 + 3 = 32703 seconds of the day's 86400. The last two
  // entries are the ends of the accepted range.
  const std::vector<KnownDate> dates = {
      {Time(1899, 12, 30), 0.0},
      {Time(1899, 12, 31), 1.0},
      {Time(1900, 1, 1), 2.0},
      {Time(1899, 12, 29, 6), -1.25},  // before the epoch the fraction still counts forward
      {Time(1899, 12, 30, 18), 0.75},
      {Time(2000, 2, 29, 18), 36585.75},
      {Time(2009, 3, 2, 9, 5, 3), 39874.0 + 32703.0 / 86400.0},
      {Time(100, 1, 1), -657434.0},
      {Time(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0},
  };
  for (const KnownDate& d : dates) {
    SCOPED_TRACE(d.date);
    EXPECT_DOUBLE_EQ(OleDateFromTime(d.time), d.date);
    const std::optional<std::tm> back = TimeFromOleDate(d.date);
    ASSERT_TRUE(back);
    // Compared field by field because Time leaves tm_wday and tm_yday at 0, while the conversion
    // back fills them in.
    EXPECT_EQ(back->tm_year, d.time.tm_year);
    EXPECT_EQ(back->tm_mon, d.time.tm_mon);
    EXPECT_EQ(back->tm_mday, d.time.tm_mday);
    EXPECT_EQ(back->tm_hour, d.time.tm_hour);
    EXPECT_EQ(back->tm_min, d.time.tm_min);
    EXPECT_EQ(back->tm_sec, d.time.tm_sec);
  }
  // 2 March 2009 was a Monday, the 61st day of its year.
  EXPECT_EQ(TimeFromOleDate(39874.5)->tm_wday, 1);
  // 31 + 28 + 2 = 61, and tm_yday counts from 0.
  EXPECT_EQ(TimeFromOleDate(39874.5)->tm_yday, 60);
}

TEST(OleDate, CarriesFieldsAndRoundsToTheSecond) {
  EXPECT_DOUBLE_EQ(OleDateFromTime(Time(2008, 13, 1)), OleDateFromTime(Time(2009, 1, 1)));
  EXPECT_DOUBLE_EQ(OleDateFromTime(Time(2009, 3, 1, 24)), OleDateFromTime(Time(2009, 3, 2)));
  EXPECT_DOUBLE_EQ(OleDateFromTime(Time(2009, 3, 2, 0, 0, -1)),
                   OleDateFromTime(Time(2009, 3, 1, 23, 59, 59)));

  // 0.4 s past a second rounds down, 0.6 s rounds up (into the next day at midnight).
  const double noon = 39874.5;
  EXPECT_EQ(TimeFromOleDate(noon + 0.4 / 86400)->tm_sec, 0);
  EXPECT_EQ(TimeFromOleDate(noon + 0.6 / 86400)->tm_sec, 1);
  // 0.4 s before midnight on 2 March, so rounding has to carry through minute, hour and day.
  const std::optional<std::tm> midnight = TimeFromOleDate(39874.0 + 86399.6 / 86400);
  EXPECT_EQ(midnight->tm_mday, 3);
  EXPECT_EQ(midnight->tm_hour, 0);
}

TEST(OleDate, DatesOutsideTheCalendarGiveNothing) {
  // The two finite neighbours are one day before 1 January 100 and one day after 31 December 9999.
  // NaN makes ordinary range comparisons false, so it needs its own case.
  for (double date :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -657435.0, 2958466.0, 1e300}) {
    EXPECT_FALSE(TimeFromOleDate(date)) << date;
  }
}

}  // namespace
