// Text conversions the program needs at its edges: UTF-8 <-> UTF-16 (compound-file names,
// wide records), Windows-1252 bytes of instrument records for display, number text in the
// classic locale whatever the process locale says, and ASCII names compared without case.
#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Ill-formed input (stray continuation bytes, overlong forms, encoded surrogates, values
// above U+10FFFF, a sequence cut off at the end, unpaired surrogates) becomes U+FFFD, one
// for each maximal ill-formed part, as the Unicode standard recommends.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Strict UTF-8 to code points, for readers that refuse ill-formed text: the byte offset of
// the first ill-formed sequence (out then holds what came before it), or nothing.
std::optional<std::size_t> Utf8ToUtf32(std::string_view utf8, std::u32string& out);
std::string Utf32ToUtf8(std::u32string_view text);

// Windows-1252 bytes as UTF-8. The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 code points of the same value, as Windows converts them.
std::string Cp1252ToUtf8(std::string_view bytes);
// The reverse, for text typed by the operator into an 8-bit field; characters that
// Windows-1252 cannot hold become '?', as Windows' own conversion does.
std::string Utf8ToCp1252(std::string_view utf8);

// Number text in the classic locale ("1.5", never "1,5").
// "%.*g" of printf: precision significant digits (0 counts as 1), trailing zeros removed.
std::string FormatGeneral(double value, int precision = 6);
// "%.*f" of printf: a fixed number of decimals (negative counts as 0).
std::string FormatFixed(double value, int decimals);
// The shortest text that reads back as the same value ("0.1" for 0.1f and for 0.1).
std::string FormatShortest(double value);
std::string FormatShortest(float value);

template <std::integral T>
std::string FormatInt(T value) {
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

namespace detail {
// The text without surrounding blanks and one leading '+'; nullopt when nothing is left.
std::optional<std::string_view> NumberBody(std::string_view text);
}  // namespace detail

// The whole text must be one number; blanks around it are allowed, a leading '+' too.
// Trailing characters, an empty text, a value out of the type's range, infinities and NaN
// give no value. Integers are decimal.
template <typename T>
requires(std::integral<T> && !std::same_as<T, bool>) ||
    std::floating_point<T> std::optional<T> ParseNumber(std::string_view text) {
  std::optional<std::string_view> body = detail::NumberBody(text);
  if (!body) return std::nullopt;
  T value{};
  const char* first = body->data();
  const char* last = first + body->size();
  std::from_chars_result r;
  if constexpr (std::floating_point<T>)
    r = std::from_chars(first, last, value, std::chars_format::general);
  else
    r = std::from_chars(first, last, value);
  if (r.ec != std::errc{} || r.ptr != last) return std::nullopt;
  if constexpr (std::floating_point<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// ASCII letters compared without case; other bytes compare by value.
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);  // <0, 0, >0
struct LessNoCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

}  // namespace platform
