// How dialogs read numbers typed into edit boxes. Two rules live side by side, as the
// program's dialogs rely on each: the plain reading of a window's text (nothing may follow
// the number) and the data-exchange reading (blanks and tabs may follow it). Both read the
// classic notation ("1.5", never "1,5") whatever the process locale, and refuse infinities,
// NaN, hexadecimal forms and values out of range.
#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

// The window-text rule: leading white space is skipped, then the whole rest must be one
// decimal number (" 1.5" reads, "1.5 " and "" do not).
std::optional<double> ParseWindowDouble(std::string_view text);

// The data-exchange rule for floating-point edits: blanks and tabs before and after the
// number are skipped; anything else after it fails. A value of zero is accepted only when
// the first character after the blanks is the digit '0', so that "-0", ".0" and "+0" fail.
std::optional<double> ParseEditDouble(std::string_view text);

// The data-exchange rule for integer edits (the Win32 dialog-integer reading): leading
// white space is skipped, an optional sign ('-' only for signed types), decimal digits,
// nothing after them; the value must fit T.
template <std::integral T>
std::optional<T> ParseEditInteger(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  }
  if constexpr (std::is_unsigned_v<T>) {
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}
