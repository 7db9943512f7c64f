#include "toolkit/printf_arguments.h"

#include <cstring>

namespace {

// Skips at most three digits; false when a fourth follows.
bool SkipShortNumber(std::string_view format, std::size_t& i) {
  for (int digits = 0; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
    if (++digits > 3) return false;
  return true;
}

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

}  // namespace

std::optional<std::vector<std::string>> PrintfArguments(std::string_view format) {
  std::vector<std::string> arguments;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() && IsOneOf(format[i], "-+ #0")) ++i;
    if (!SkipShortNumber(format, i)) return std::nullopt;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!SkipShortNumber(format, i)) return std::nullopt;
    }
    std::string length;
    while (i < format.size() && IsOneOf(format[i], "hlL") && length.size() < 2) length += format[i++];
    if (!length.empty() && length != "h" && length != "hh" && length != "l" && length != "ll" &&
        length != "L")
      return std::nullopt;
    if (i >= format.size()) return std::nullopt;
    const char conversion = format[i];
    char kind;
    if (IsOneOf(conversion, "diuoxXc"))
      kind = 'i';
    else if (IsOneOf(conversion, "eEfFgGaA"))
      kind = 'f';
    else if (conversion == 's')
      kind = 's';
    else if (conversion == 'p')
      kind = 'p';
    else
      return std::nullopt;  // '$' of a positional argument, '*', 'n' and anything unknown
    arguments.push_back(length + kind);
  }
  return arguments;
}
