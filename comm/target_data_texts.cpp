#include "comm/target_data_texts.h"

#include <charconv>
#include <optional>
#include <vector>

#include "toolkit/program_strings.h"
#include "toolkit/string_lookup.h"

namespace {

std::string NumberText(long long value, char conversion) {
  char text[24];
  const bool hex = conversion == 'x' || conversion == 'X';
  std::to_chars_result r;
  if (conversion == 'u' || hex) {
    // As printf does: the bits of the value taken unsigned (32-bit arguments stay 32-bit).
    auto bits = static_cast<unsigned long long>(value);
    if (value < 0 && value >= INT32_MIN) bits &= 0xFFFFFFFFull;
    r = std::to_chars(text, text + sizeof text, bits, hex ? 16 : 10);
  } else {
    r = std::to_chars(text, text + sizeof text, value);
  }
  std::string s(text, r.ptr);
  if (conversion == 'X')
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  return s;
}

void Pad(std::string& out, std::string piece, std::size_t width, bool left, bool zero) {
  if (piece.size() < width) {
    const std::size_t fill = width - piece.size();
    if (left) {
      piece.append(fill, ' ');
    } else if (zero) {
      const std::size_t sign = !piece.empty() && piece[0] == '-' ? 1 : 0;
      piece.insert(sign, fill, '0');
    } else {
      piece.insert(0, fill, ' ');
    }
  }
  out += piece;
}

}  // namespace

std::string TargetDataText(std::uint32_t id) {
  if (std::optional<std::string> text = FindText(id)) return *text;
  return std::string(FindProgramString(id).value_or(""));
}

std::string FormatText(std::string_view format, std::initializer_list<TextArg> args) {
  constexpr std::size_t kMaxWidth = 64;  // a table's format must not make huge texts
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    std::size_t j = i + 1;
    bool left = false;
    bool zero = false;
    for (; j < format.size() && (format[j] == '-' || format[j] == '0'); ++j) {
      left |= format[j] == '-';
      zero |= format[j] == '0';
    }
    std::size_t width = 0;
    for (; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j)
      width = std::min(kMaxWidth, width * 10 + static_cast<std::size_t>(format[j] - '0'));
    if (j < format.size() && format[j] == 'l') ++j;  // %ld and the like
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    const char conversion = format[j];
    if (conversion == '%') {
      out += '%';
    } else if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'x' ||
               conversion == 'X' || conversion == 's') {
      if (next != args.end()) {
        std::string piece;
        if (const auto* number = std::get_if<long long>(&*next))
          piece = NumberText(*number, conversion == 's' ? 'd' : conversion);
        else
          piece = std::string(std::get<std::string_view>(*next));
        Pad(out, std::move(piece), width, left, zero && conversion != 's');
        ++next;
      }
    } else {
      out.append(format.substr(i, j - i + 1));  // not a conversion we know: kept as text
    }
    i = j;
  }
  return out;
}
