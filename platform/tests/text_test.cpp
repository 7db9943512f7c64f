/*
 * Pins down the text helpers: conversion between UTF-8, UTF-16 and Windows-1252, number formatting
 * and parsing, and comparison that folds ASCII case. Most tests run a table of inputs against
 * exact expected bytes, with ill-formed input given as much room as good input. The number tests
 * take printf in the classic locale as their reference, then repeat a few cases under a German
 * locale to show that the helpers ignore it.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

TEST(Text, Utf8AndUtf16RoundTripEveryPlane) {
  // A, é, €, U+1D11E, U+FFFF
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xEF\xBF\xBF";
  // The fourth character lies above U+FFFF and takes two units here: 0x1D11E - 0x10000 = 0xD11E,
  // which splits into 0xD834 and 0xDD1E.
  const std::u16string utf16 = u"A\u00E9\u20AC\U0001D11E\uFFFF";
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  EXPECT_EQ(Utf8ToUtf16(""), u"");
  // The explicit length 3 keeps the text after the zero; without it both literals would end at
  // "a".
  EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(Text, IllFormedUtf8BecomesOneReplacementPerMaximalPart) {
  struct Case {
    const char* what;
    std::string in;
    std::u16string out;
  };
  // The number of U+FFFD is what matters. A sequence that was fine until it was cut, such as E2
  // 82, gives one. In F4 90 80 80 the 90 is already out of range after F4, so the lead and each of
  // the three following bytes give one, four together.
  const Case cases[] = {
      {"stray continuation", "\x80", u"\uFFFD"},
      {"byte never used",
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"overlong two-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut at the end", "ok\xE2\x82", u"ok\uFFFD"},
      {"cut four-byte", "\xF0\x9D\x84", u"\uFFFD"},
      {"cut then ASCII",
       "\xE2\x82"
       "b",
       u"\uFFFDb"},
      {"lead at the very end", "\xC3", u"\uFFFD"},
      // The example of the Unicode standard (U+FFFD substitution of maximal subparts).
      {"standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.what;

  // A view that ends inside a sequence must not be read beyond its end.
  const std::string euro = "\xE2\x82\xAC";
  // The missing third byte does lie in memory just behind the view, so a decoder that ignored the
  // length would return the euro sign.
  EXPECT_EQ(Utf8ToUtf16(std::string_view(euro).substr(0, 2)), u"\uFFFD");
}

TEST(Text, UnpairedSurrogatesBecomeReplacements) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {u"a\xD800", "a\xEF\xBF\xBD"},
      {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
      {std::u16string{char16_t(0xD800), u'b'},
       "\xEF\xBF\xBD"
       "b"},
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
  const std::u16string pair = u"\U0001D11E";
  // The view stops between the two halves; the low one behind it must not be used to complete the
  // pair.
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(pair).substr(0, 1)), "\xEF\xBF\xBD");
}

TEST(Text, Windows1252BytesShowAsTheirCharacters) {
  struct Case {
    std::string byte;
    std::string utf8;
  };
  const Case cases[] = {
      {"A", "A"},
      {"\x80", "\xE2\x82\xAC"},  // €
      {"\x8A", "\xC5\xA0"},      // Š
      {"\x92", "\xE2\x80\x99"},  // ’
      {"\x9F", "\xC5\xB8"},      // Ÿ
      {"\x81", "\xC2\x81"},      // undefined: the C1 code point
      {"\xA0", "\xC2\xA0"},
      {"\xB0", "\xC2\xB0"},  // °
      {"\xE9", "\xC3\xA9"},  // é
      {"\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Cp1252ToUtf8(c.byte), c.utf8);

  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // All 256 bytes survive the round trip, because the undefined ones pass through as code points
  // of their own value.
  EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
  // Three ways to end up as '?': a character the code page lacks, U+0080, whose byte belongs to
  // the euro sign, and an ill-formed byte.
  EXPECT_EQ(platform::Utf8ToCp1252("m\xC2\xB3/h \xE6\x97\xA5 \xC2\x80 \xFF"), "m\xB3/h ? ? ?");
}

TEST(Text, FormattingMatchesPrintfInTheClassicLocale) {
  const double values[] = {
      0.0,  -0.0,  1.5, 0.1,         1e-5,  123456789.0, 100000,           1e6,
      -2.5, 1.005, 2.5, 0.000123456, 1e300, -1.7e-308,   3.14159265358979, 12345.678};
  // The longest text is 1e300 with 17 decimals: 301 digits, the point and 17 more, 319 characters.
  char expected[512];
  for (double v : values) {
    // Precision 0 is included because %g counts it as 1, which FormatGeneral has to match.
    for (int p : {0, 1, 3, 6, 10, 17}) {
      std::snprintf(expected, sizeof expected, "%.*g", p, v);
      EXPECT_EQ(platform::FormatGeneral(v, p), expected) << v << " %g precision " << p;
      std::snprintf(expected, sizeof expected, "%.*f", p, v);
      EXPECT_EQ(platform::FormatFixed(v, p), expected) << v << " %f decimals " << p;
    }
  }
  EXPECT_EQ(platform::FormatGeneral(1.5), "1.5");
  // A negative number of decimals counts as 0.
  EXPECT_EQ(platform::FormatFixed(2.0, -1), "2");
  // Needs the float overload: the same value widened to double would print as 0.10000000149011612.
  EXPECT_EQ(platform::FormatShortest(0.1f), "0.1");
  EXPECT_EQ(platform::FormatShortest(0.1), "0.1");
  EXPECT_EQ(platform::FormatShortest(1e21), "1e+21");
  // Written as a subtraction because the literal 2147483648 does not fit an int.
  EXPECT_EQ(platform::FormatInt(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(platform::FormatInt(std::uint64_t{18446744073709551615u}), "18446744073709551615");
}

TEST(Text, ParsingTakesOneNumberWithBlanksAround) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // An empty optional means the text is refused. That covers text left over after the number, a
  // decimal comma, hexadecimal, nan and infinity, and a value too large for a double.
  const Case cases[] = {
      {"1.5", 1.5},    {"  1.5\t", 1.5},  {"\n-2.25\r\n", -2.25},
      {"+1.5", 1.5},   {".5", 0.5},       {"5.", 5.0},
      {"1e3", 1000.0}, {"-0", -0.0},      {"", {}},
      {"   ", {}},     {"+", {}},         {"1.5x", {}},
      {"1,5", {}},     {"1.5 2", {}},     {"+-1", {}},
      {"--1", {}},     {"0x10", {}},      {"nan", {}},
      {"inf", {}},     {"-infinity", {}}, {"1e999", {}},
      {"e5", {}},      {"1e", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ParseNumber<double>(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(platform::ParseNumber<float>(" 0.1 "), 0.1f);
  // Fits a double but exceeds the largest float, about 3.4e38, so the range checked is that of the
  // requested type.
  EXPECT_FALSE(platform::ParseNumber<float>("1e39"));

  EXPECT_EQ(platform::ParseNumber<int>(" -7 "), -7);
  EXPECT_EQ(platform::ParseNumber<int>("+5"), 5);
  EXPECT_EQ(platform::ParseNumber<std::int32_t>("2147483647"), 2147483647);
  EXPECT_FALSE(platform::ParseNumber<std::int32_t>("2147483648"));
  EXPECT_EQ(platform::ParseNumber<std::uint32_t>("4294967295"), 4294967295u);
  // A minus sign is refused for an unsigned type, not wrapped around to 4294967295.
  EXPECT_FALSE(platform::ParseNumber<std::uint32_t>("-1"));
  EXPECT_FALSE(platform::ParseNumber<int>("1.0"));
  EXPECT_FALSE(platform::ParseNumber<int>("12 3"));
  EXPECT_FALSE(platform::ParseNumber<std::uint8_t>("256"));
}

TEST(Text, NumbersIgnoreAGermanProcessLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text that the pointer
  // refers to.
  std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
  char printed[32];
  // A control: printf has to show the comma, or the checks below would prove nothing about the
  // locale.
  std::snprintf(printed, sizeof printed, "%g", 1.5);
  const std::string localised = printed;
  const std::string general = platform::FormatGeneral(1.5);
  const std::string fixed = platform::FormatFixed(1234.5, 2);
  const std::optional<double> parsed = platform::ParseNumber<double>("1.5");
  const std::optional<double> comma = platform::ParseNumber<double>("1,5");
  // The results are collected first and checked after this, so the comparisons and later tests run
  // in the original locale.
  std::setlocale(LC_ALL, before.c_str());

  EXPECT_EQ(localised, "1,5") << "the German locale did not take effect";
  EXPECT_EQ(general, "1.5");
  EXPECT_EQ(fixed, "1234.50");
  EXPECT_EQ(parsed, 1.5);
  EXPECT_FALSE(comma);
}

TEST(Text, AsciiNamesCompareWithoutCase) {
  EXPECT_TRUE(platform::EqualsNoCase("ComPortBaudRate", "COMPORTBAUDRATE"));
  EXPECT_FALSE(platform::EqualsNoCase("ComPort", "ComPorts"));
  EXPECT_FALSE(platform::EqualsNoCase("\xC3\x89", "\xC3\xA9")) << "only ASCII letters fold";
  // The two differ by 0x20, just as 'A' and 'a' do, so folding by setting that bit alone would
  // make them equal.
  EXPECT_FALSE(platform::EqualsNoCase("[", "{")) << "'[' is not an upper-case '{'";
  EXPECT_LT(platform::CompareNoCase("abc", "ABD"), 0);
  // When one text is the start of the other, the longer one sorts later.
  EXPECT_GT(platform::CompareNoCase("Level2", "level"), 0);
  EXPECT_EQ(platform::CompareNoCase("Level", "lEVEL"), 0);

  std::map<std::string, int, platform::LessNoCase> values{{"Level", 4}};
  EXPECT_EQ(values.count("LEVEL"), 1u);
  EXPECT_EQ(platform::ToUpperAscii("dovrel.so-\xC3\xA9"), "DOVREL.SO-\xC3\xA9");
  EXPECT_EQ(platform::ToLowerAscii("QuorinLinkMQRX"), "quorinlinkmqrx");
}

}  // namespace
