#include "toolkit/printf_arguments.h"

#include <cstdio>
#include <cstring>

#include "platform/classic_locale_scope.h"

namespace {

// Reads at most three digits; false when a fourth follows.
bool ReadShortNumber(std::string_view format, std::size_t& i, int& value) {
  value = 0;
  for (int digits = 0; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    if (++digits > 3) return false;
    value = value * 10 + (format[i] - '0');
  }
  return true;
}

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// One conversion through snprintf, with the argument printf expects for it.
template <typename T>
void Append(std::string& out, const std::string& spec, T value) {
  char small[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int needed = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (needed < 0) return;
  if (static_cast<std::size_t>(needed) < sizeof small) {
    out.append(small, static_cast<std::size_t>(needed));
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(needed) + 1);
  std::snprintf(out.data() + at, static_cast<std::size_t>(needed) + 1, spec.c_str(), value);
#pragma GCC diagnostic pop
  out.resize(at + static_cast<std::size_t>(needed));
}

}  // namespace

std::optional<std::vector<PrintfConversion>> PrintfConversions(std::string_view format) {
  std::vector<PrintfConversion> conversions;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    PrintfConversion c;
    c.begin = i;
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() && IsOneOf(format[i], "-+ #0'")) ++i;
    int number = 0;
    const bool hasWidth = i < format.size() && format[i] >= '0' && format[i] <= '9';
    if (!ReadShortNumber(format, i, number)) return std::nullopt;
    if (hasWidth) c.width = number;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!ReadShortNumber(format, i, number)) return std::nullopt;
      c.precision = number;
    }
    std::string length;
    while (i < format.size() && IsOneOf(format[i], "hlL") && length.size() < 2)
      length += format[i++];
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
    c.argument = length + kind;
    c.letter = conversion;
    c.end = i + 1;
    conversions.push_back(std::move(c));
  }
  return conversions;
}

std::optional<std::vector<std::string>> PrintfArguments(std::string_view format) {
  std::optional<std::vector<PrintfConversion>> conversions = PrintfConversions(format);
  if (!conversions) return std::nullopt;
  std::vector<std::string> arguments;
  for (PrintfConversion& c : *conversions) arguments.push_back(std::move(c.argument));
  return arguments;
}

std::optional<std::string> FormatChecked(std::string_view format,
                                         std::initializer_list<FormatArgument> args) {
  if (format.find('\0') != std::string_view::npos) return std::nullopt;
  const std::optional<std::vector<PrintfConversion>> conversions = PrintfConversions(format);
  if (!conversions || conversions->size() > args.size()) return std::nullopt;
  auto arg = args.begin();
  for (const PrintfConversion& c : *conversions) {
    const char kind = c.argument.back();
    const bool longDouble = c.argument.front() == 'L';
    const bool matches = (kind == 'i' && !longDouble && std::holds_alternative<long long>(*arg)) ||
                         (kind == 'f' && !longDouble && std::holds_alternative<double>(*arg)) ||
                         (c.argument == "s" && std::holds_alternative<std::string_view>(*arg));
    if (!matches) return std::nullopt;
    ++arg;
  }

  platform::ClassicLocaleScope classic;
  std::string out;
  std::size_t at = 0;
  arg = args.begin();
  for (const PrintfConversion& c : *conversions) {
    // The literal text before the conversion, "%%" read as one '%'.
    for (; at < c.begin; ++at) {
      out += format[at];
      if (format[at] == '%') ++at;
    }
    const std::string spec(format.substr(c.begin, c.end - c.begin));
    if (const auto* number = std::get_if<long long>(&*arg)) {
      // Each length reads the type printf expects for it, cut as a caller's cast would.
      if (c.argument == "hhi")
        Append(out, spec, static_cast<signed char>(*number));
      else if (c.argument == "hi")
        Append(out, spec, static_cast<short>(*number));
      else if (c.argument == "li")
        Append(out, spec, static_cast<long>(*number));
      else if (c.argument == "lli")
        Append(out, spec, *number);
      else
        Append(out, spec, static_cast<int>(*number));
    } else if (const auto* real = std::get_if<double>(&*arg)) {
      Append(out, spec, *real);
    } else {
      const std::string text(std::get<std::string_view>(*arg));
      Append(out, spec, text.c_str());
    }
    at = c.end;
    ++arg;
  }
  for (; at < format.size(); ++at) {
    out += format[at];
    if (format[at] == '%') ++at;
  }
  return out;
}
