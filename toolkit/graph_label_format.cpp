#include "toolkit/graph_label_format.h"

#include "platform/classic_locale_scope.h"

#include <locale.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxWidthOrPrecision = 300;

// Reads up to three decimal digits; false when the number is larger than allowed.
bool SkipNumber(std::string_view format, std::size_t& i) {
  int value = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    value = value * 10 + (format[i] - '0');
    if (value > kMaxWidthOrPrecision) return false;
    ++i;
  }
  return true;
}

// True when the format is safe to hand to snprintf with one double.
bool IsSafeDoubleFormat(std::string_view format) {
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '\0') return false;
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0'", format[i]) && format[i] != '\0') ++i;
    if (!SkipNumber(format, i)) return false;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!SkipNumber(format, i)) return false;
    }
    if (i < format.size() && format[i] == 'l') ++i;
    if (i >= format.size() || !std::strchr("eEfFgGaA", format[i]) || format[i] == '\0')
      return false;
    if (++conversions > 1) return false;
  }
  return true;
}

}  // namespace

std::string FormatGraphLabel(std::string_view format, double value) {
  if (format.empty() || !IsSafeDoubleFormat(format)) return {};
  const std::string fmt(format);
  platform::ClassicLocaleScope classic;
  char small[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int needed = std::snprintf(small, sizeof small, fmt.c_str(), value);
  if (needed < 0) return {};
  if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, needed);
  std::string text(static_cast<std::size_t>(needed), '\0');
  std::snprintf(text.data(), text.size() + 1, fmt.c_str(), value);
#pragma GCC diagnostic pop
  return text;
}
