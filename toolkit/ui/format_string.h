// printf-style formatting for what dialogs show, always in the classic locale: Qt sets the
// process locale from the environment, and a German one must not turn "%.2f" into "12,50".
#pragma once

#include <cstdarg>
#include <string>

// The formatted text; texts longer than kMaxFormattedLength bytes are cut there (at a
// character boundary), as a bound against runaway arguments.
inline constexpr std::size_t kMaxFormattedLength = 1000000;

[[gnu::format(printf, 1, 2)]] std::string FormatString(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string FormatStringV(const char* format, va_list args);
