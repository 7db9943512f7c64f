#include "config/ole_date.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Windows' range of OLE dates: 1 January 100 to 31 December 9999.
constexpr double kFirstDate = -657434.0;
constexpr double kLastDate = 2958466.0;

// Days from 30 December 1899 to a day of the proleptic Gregorian calendar.
std::int64_t DaysFromEpoch(std::int64_t year, std::int64_t month, std::int64_t day) {
  using namespace std::chrono;
  // Carry months outside 1-12 into the year first; days outside the month add on.
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  if (month < 1) {
    month += 12;
    --year;
  }
  const sys_days first{std::chrono::year(static_cast<int>(year)) /
                       std::chrono::month(static_cast<unsigned>(month)) / 1};
  constexpr sys_days epoch{std::chrono::year(1899) / December / 30};
  return (first - epoch).count() + day - 1;
}

}  // namespace

double OleDateFromTime(const std::tm& time) {
  const std::int64_t seconds =
      static_cast<std::int64_t>(time.tm_hour) * 3600 + std::int64_t{time.tm_min} * 60 + time.tm_sec;
  // Whole days of the time of day (a carried-over hour of 25 and so on) go to the date.
  std::int64_t days =
      DaysFromEpoch(std::int64_t{time.tm_year} + 1900, std::int64_t{time.tm_mon} + 1, time.tm_mday);
  std::int64_t daySeconds = seconds % 86400;
  days += seconds / 86400;
  if (daySeconds < 0) {
    daySeconds += 86400;
    --days;
  }
  const double fraction = static_cast<double>(daySeconds) / kSecondsPerDay;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::optional<std::tm> TimeFromOleDate(double date) {
  if (!std::isfinite(date) || date < kFirstDate || date >= kLastDate) return std::nullopt;
  // Undo the backward count of days before the epoch: a continuous count of seconds.
  const double days = std::trunc(date);
  const double fraction = std::fabs(date - days);
  // -1.25 is day -1 at 06:00: -86400 + 21600 seconds from the epoch.
  const std::int64_t seconds =
      static_cast<std::int64_t>(days) * 86400 + std::llround(fraction * kSecondsPerDay);
  std::int64_t dayNumber = seconds / 86400;
  std::int64_t daySeconds = seconds % 86400;
  if (daySeconds < 0) {
    daySeconds += 86400;
    --dayNumber;
  }
  using namespace std::chrono;
  constexpr sys_days epoch{std::chrono::year(1899) / December / 30};
  const sys_days day = epoch + std::chrono::days(dayNumber);
  const year_month_day ymd{day};
  if (int(ymd.year()) > 9999) return std::nullopt;  // 31 December 9999 rounded up
  std::tm out{};
  out.tm_year = int(ymd.year()) - 1900;
  out.tm_mon = static_cast<int>(unsigned(ymd.month())) - 1;
  out.tm_mday = static_cast<int>(unsigned(ymd.day()));
  out.tm_hour = static_cast<int>(daySeconds / 3600);
  out.tm_min = static_cast<int>(daySeconds / 60 % 60);
  out.tm_sec = static_cast<int>(daySeconds % 60);
  out.tm_wday = static_cast<int>(weekday(day).c_encoding());
  out.tm_yday = static_cast<int>((day - sys_days{ymd.year() / January / 1}).count());
  out.tm_isdst = -1;
  return out;
}

double CurrentOleDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return OleDateFromTime(local);
}
