#include "toolkit/ui/dialog_number_text.h"

#include <cmath>

namespace {

// One decimal number and nothing else: from_chars takes neither blanks nor a '+'.
std::optional<double> ParseBody(std::string_view body) {
  if (body.empty()) return std::nullopt;
  if (body.front() == '+') {
    body.remove_prefix(1);
    if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;
  }
  double value = 0;
  const char* end = body.data() + body.size();
  auto [ptr, ec] = std::from_chars(body.data(), end, value, std::chars_format::general);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> ParseWindowDouble(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return std::nullopt;
  return ParseBody(text.substr(first));
}

std::optional<double> ParseEditDouble(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  std::optional<double> value = ParseBody(text);
  if (value && *value == 0.0 && text.front() != '0') return std::nullopt;
  return value;
}
