// Text conversions at the program's edges: UTF-8 and UTF-16 both ways, Windows-1252 bytes,
// number text in the classic locale and names compared without case.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "support/foreign_locale.h"
#include "support/fuzz_check.h"

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text as the converters must leave it: pairs kept, every lone surrogate U+FFFD.
std::u16string WithLoneSurrogatesReplaced(std::u16string_view units) {
  std::u16string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      out += units[i];
      out += units[++i];
    } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
      out += u'\uFFFD';
    } else {
      out += units[i];
    }
  }
  return out;
}

void CheckUnicode(std::string_view bytes) {
  // Whatever the bytes, the UTF-16 form is well-formed and survives a trip through UTF-8.
  const std::u16string wide = platform::Utf8ToUtf16(bytes);
  FUZZ_CHECK(WithLoneSurrogatesReplaced(wide) == wide);
  const std::string narrow = platform::Utf16ToUtf8(wide);
  FUZZ_CHECK(platform::Utf8ToUtf16(narrow) == wide);
  // Replacement only ever shortens or keeps: one U+FFFD (3 bytes) per ill-formed part.
  FUZZ_CHECK(wide.size() <= bytes.size());

  // The same bytes read as UTF-16 units, lone surrogates and all.
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * 2);
  const std::u16string sound = WithLoneSurrogatesReplaced(units);
  FUZZ_CHECK(platform::Utf8ToUtf16(platform::Utf16ToUtf8(units)) == sound);

  // Windows-1252 bytes shown as UTF-8 come back byte for byte.
  FUZZ_CHECK(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(bytes)) == bytes);
  FUZZ_CHECK(platform::Utf8ToCp1252(bytes).size() <= bytes.size());
}

template <typename T>
void CheckInteger(std::string_view text) {
  if (const std::optional<T> value = platform::ParseNumber<T>(text)) {
    FUZZ_CHECK(platform::ParseNumber<T>(platform::FormatInt(*value)) == value);
  }
}

void CheckNumbers(std::string_view text) {
  CheckInteger<std::uint16_t>(text);
  CheckInteger<std::int16_t>(text);
  CheckInteger<std::int32_t>(text);
  CheckInteger<std::uint32_t>(text);
  CheckInteger<std::int64_t>(text);
  if (const std::optional<double> value = platform::ParseNumber<double>(text)) {
    FUZZ_CHECK(std::isfinite(*value));
    FUZZ_CHECK(platform::ParseNumber<double>(platform::FormatShortest(*value)) == *value);
    FUZZ_CHECK(platform::ParseNumber<double>(platform::FormatGeneral(*value, 17)) == *value);
    FUZZ_CHECK(platform::ParseNumber<double>(platform::FormatGeneral(*value, 6)).has_value());
    FUZZ_CHECK(platform::ParseNumber<double>(platform::FormatFixed(*value, 3)).has_value());
  }
  if (const std::optional<float> value = platform::ParseNumber<float>(text)) {
    FUZZ_CHECK(std::isfinite(*value));
    FUZZ_CHECK(platform::ParseNumber<float>(platform::FormatShortest(*value)) == *value);
  }
}

void CheckNoCase(std::string_view a, std::string_view b) {
  const int ab = platform::CompareNoCase(a, b);
  FUZZ_CHECK(ab == -platform::CompareNoCase(b, a));
  FUZZ_CHECK(platform::EqualsNoCase(a, b) == (ab == 0));
  FUZZ_CHECK(platform::EqualsNoCase(a, b) ==
             (platform::ToLowerAscii(a) == platform::ToLowerAscii(b)));
  FUZZ_CHECK(platform::EqualsNoCase(platform::ToUpperAscii(a), a));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseForeignLocale();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckUnicode(text);
  CheckNumbers(text);
  CheckNoCase(text.substr(0, size / 2), text.substr(size / 2));
  return 0;
}
