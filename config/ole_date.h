// OLE automation dates, the time format of snapshot descriptions: days since 30 December
// 1899 00:00 as a double, the fraction being the time of day. Before that day the integer
// part counts back while the fraction still counts forward (-1.25 is 29 December 1899,
// 06:00), as Windows reads them.
#pragma once

#include <ctime>
#include <optional>

// The date of a broken-down time (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec; the
// other fields are not read). The calendar fields may lie outside their usual ranges and
// are carried over, as mktime does.
double OleDateFromTime(const std::tm& time);

// The broken-down time of a date, rounded to the nearest second (tm_wday and tm_yday set,
// tm_isdst -1). Nothing for NaN, infinities and dates outside the years 100 to 9999, the
// range Windows accepts.
std::optional<std::tm> TimeFromOleDate(double date);

// The current local time as an OLE date.
double CurrentOleDate();
