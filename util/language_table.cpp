#include "util/language_table.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>

namespace {

// Windows language ids, in the table's order, with the locale that stands in for each.
constexpr LanguageLocale kLanguages[kLanguageCount] = {
    {0x1401, "Arabic", "ar_DZ", 213},    {0x3C01, "Arabic", "ar_BH", 973},
    {0x0C01, "Arabic", "ar_EG", 20},     {0x0801, "Arabic", "ar_IQ", 964},
    {0x2C01, "Arabic", "ar_JO", 962},    {0x3401, "Arabic", "ar_KW", 965},
    {0x3001, "Arabic", "ar_LB", 961},    {0x1001, "Arabic", "ar_LY", 218},
    {0x1801, "Arabic", "ar_MA", 212},    {0x2001, "Arabic", "ar_OM", 968},
    {0x4001, "Arabic", "ar_QA", 974},    {0x0401, "Arabic", "ar_SA", 966},
    {0x2801, "Arabic", "ar_SY", 963},    {0x1C01, "Arabic", "ar_TN", 216},
    {0x3801, "Arabic", "ar_AE", 971},    {0x2401, "Arabic", "ar_YE", 967},
    {0x0C04, "Chinese", "zh_HK", 852},   {0x1404, "Chinese", "zh_MO", 853},
    {0x1004, "Chinese", "zh_SG", 65},    {0x0004, "Chinese", "zh_Hans", 86},
    {0x7C04, "Chinese", "zh_Hant", 886}, {0x0405, "Czech", "cs_CZ", 420},
    {0x0813, "Dutch", "nl_BE", 32},      {0x0413, "Dutch", "nl_NL", 31},
    {0x0C09, "English", "en_AU", 61},    {0x2809, "English", "en_BZ", 501},
    {0x1009, "English", "en_CA", 2},     {0x2409, "English", "en_029", 1},
    {0x4009, "English", "en_IN", 91},    {0x1809, "English", "en_IE", 353},
    {0x1809, "English", "en_IE", 353},   {0x2009, "English", "en_JM", 1},
    {0x4409, "English", "en_MY", 60},    {0x1409, "English", "en_NZ", 64},
    {0x3409, "English", "en_PH", 63},    {0x4809, "English", "en_SG", 65},
    {0x1C09, "English", "en_ZA", 27},    {0x2C09, "English", "en_TT", 1},
    {0x0809, "English", "en_GB", 44},    {0x0409, "English", "en_US", 1},
    {0x3009, "English", "en_ZW", 263},   {0x080C, "French", "fr_BE", 32},
    {0x0C0C, "French", "fr_CA", 2},      {0x040C, "French", "fr_FR", 33},
    {0x140C, "French", "fr_LU", 352},    {0x180C, "French", "fr_MC", 377},
    {0x100C, "French", "fr_CH", 41},     {0x0C07, "German", "de_AT", 43},
    {0x0407, "German", "de_DE", 49},     {0x1407, "German", "de_LI", 423},
    {0x1007, "German", "de_LU", 352},    {0x0807, "German", "de_CH", 41},
    {0x0408, "Greek", "el_GR", 30},      {0x040D, "Hebrew", "he_IL", 972},
    {0x0410, "Italian", "it_IT", 39},    {0x0810, "Italian", "it_CH", 41},
    {0x0411, "Japanese", "ja_JP", 81},   {0x0412, "Korean", "ko_KR", 82},
    {0x0416, "Portuguese", "pt_BR", 55}, {0x0816, "Portuguese", "pt_PT", 351},
    {0x0419, "Russian", "ru_RU", 7},     {0x041B, "Slovak", "sk_SK", 421},
    {0x0424, "Slovenian", "sl_SI", 386}, {0x2C0A, "Spanish", "es_AR", 54},
    {0x400A, "Spanish", "es_BO", 591},   {0x340A, "Spanish", "es_CL", 56},
    {0x240A, "Spanish", "es_CO", 57},    {0x140A, "Spanish", "es_CR", 506},
    {0x1C0A, "Spanish", "es_DO", 1},     {0x300A, "Spanish", "es_EC", 593},
    {0x440A, "Spanish", "es_SV", 503},   {0x100A, "Spanish", "es_GT", 502},
    {0x480A, "Spanish", "es_HN", 504},   {0x080A, "Spanish", "es_MX", 52},
    {0x4C0A, "Spanish", "es_NI", 505},   {0x180A, "Spanish", "es_PA", 507},
    {0x3C0A, "Spanish", "es_PY", 595},   {0x280A, "Spanish", "es_PE", 51},
    {0x500A, "Spanish", "es_PR", 1},     {0x040A, "Spanish", "es_ES", 34},
    {0x540A, "Spanish", "es_US", 1},     {0x380A, "Spanish", "es_UY", 598},
    {0x200A, "Spanish", "es_VE", 58},    {0x041F, "Turkish", "tr_TR", 90},
    {0x0422, "Ukrainian", "uk_UA", 380}, {0x042A, "Vietnamese", "vi_VN", 84},
};

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

const std::array<LanguageRow, kLanguageCount>& LanguageTable() {
  static const std::array<LanguageRow, kLanguageCount> table = [] {
    std::array<LanguageRow, kLanguageCount> rows{};
    for (std::size_t i = 0; i < kLanguageCount; ++i)
      rows[i] = {kLanguages[i].language, kLanguages[i].name};
    return rows;
  }();
  return table;
}

const LanguageLocale* FindLanguageLocale(std::uint16_t language) {
  for (const LanguageLocale& row : kLanguages)
    if (row.language == language) return &row;
  return nullptr;
}

const char* LanguageName(std::uint16_t language) {
  const LanguageLocale* row = FindLanguageLocale(language);
  return row ? row->name : nullptr;
}

std::optional<LocaleStrings> QueryLocaleStrings(std::uint16_t language) {
  const LanguageLocale* row = FindLanguageLocale(language);
  if (!row) return std::nullopt;
  const icu::Locale locale(row->locale);
  LocaleStrings strings;
  strings.countryCode = row->countryCode;
  icu::UnicodeString native;
  strings.nativeName = ToUtf8(locale.getDisplayLanguage(locale, native));
  strings.abbreviatedName = locale.getISO3Language();
  std::transform(strings.abbreviatedName.begin(), strings.abbreviatedName.end(),
                 strings.abbreviatedName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(locale, status);
  if (U_SUCCESS(status)) {
    strings.thousandsSeparator =
        ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    strings.decimalSeparator =
        ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  }
  return strings;
}
