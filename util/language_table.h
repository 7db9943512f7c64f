// The languages the program knows: 86 rows of (Windows language id, English name) in the
// order callers list them, and for each id the locale that stands in for the Windows one
// (ICU's locale name and the country's international dialling code).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/intl_util.h"

inline constexpr std::size_t kLanguageCount = 86;

const std::array<LanguageRow, kLanguageCount>& LanguageTable();

// The English name of the first row with this id; null for an id in no row.
const char* LanguageName(std::uint16_t language);

// The locale of a language id, or null for an id in no row.
struct LanguageLocale {
  std::uint16_t language;
  const char* name;    // English language name, as in the table
  const char* locale;  // ICU locale name, e.g. "de_DE"
  std::int32_t countryCode;
};
const LanguageLocale* FindLanguageLocale(std::uint16_t language);

// The strings a language's locale gives: its name in its own language, a short upper-case
// name (the three-letter ISO 639 code), and the number separators. Nothing for an id in no
// row; a string the locale data cannot give is left empty.
struct LocaleStrings {
  std::string nativeName;
  std::string abbreviatedName;
  std::string thousandsSeparator;
  std::string decimalSeparator;
  std::int32_t countryCode = 0;
};
std::optional<LocaleStrings> QueryLocaleStrings(std::uint16_t language);
