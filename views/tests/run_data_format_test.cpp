// The value texts of the run-data displays: decimals that follow the value, totals in the
// instrument's total unit, operating times, digital-output conditions and chart scales.
#include "views/run_data_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "toolkit/string_lookup.h"
#include "views/scale_format.h"

namespace {

TEST(RunDataFormat, OperatingTimeShowsDaysOnlyOnceOneHasPassed) {
  struct Case {
    std::uint32_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {90061, "1D 1:01:01"}, {3599, "0:59:59"},     {0, "0:00:00"},
      {86399, "23:59:59"},   {86400, "1D 0:00:00"}, {4294967295u, "49710D 6:28:15"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatOperatingTime(c.seconds), c.text) << c.seconds;
}

TEST(RunDataFormat, TotalFollowsTheDecimalsOfItsUnitText) {
  struct Case {
    std::int32_t total;
    const char* unit;
    TotalUnit withUnit;
    const char* text;
  };
  const Case cases[] = {
      {12345, "gal{2}", TotalUnit::kAppended, "123.45 gal"},
      {12345, "gal{2}", TotalUnit::kOmitted, "123.45"},
      {12345, "gal", TotalUnit::kAppended, "12345 gal"},
      {12345, "{2}gal", TotalUnit::kAppended,
       "12345 {2}gal"},  // a brace at the start counts as none
      {-5, "l{1}", TotalUnit::kAppended, "-0.5 l"},
      {12345, "gal{x}", TotalUnit::kAppended, "12345 gal"},  // no number: no decimals
      {7, "ml{0}", TotalUnit::kAppended, "7 ml"},
      {12345, "m3{99}", TotalUnit::kAppended, "0.000012345 m3"},  // at most nine decimals
      {12345, "m3{-2}", TotalUnit::kAppended, "12345 m3"},
      {-2147483647 - 1, "???", TotalUnit::kAppended, "-2147483648 ???"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatTotalInUnit(c.total, c.unit, c.withUnit), c.text) << c.total << " " << c.unit;
}

TEST(RunDataFormat, DecimalsFollowTheSizeOfTheFirstValueOfAKey) {
  struct Case {
    double value;
    int decimals;
  };
  const Case cases[] = {{0.5, 4}, {5, 3}, {50, 3}, {500, 2}, {5000, 1}, {50000, 0}, {-500, 2}};
  int key = 0;
  for (const Case& c : cases)
    EXPECT_EQ(AutoDecimals(c.value, "first-" + std::to_string(key++)), c.decimals) << c.value;
}

TEST(RunDataFormat, DecimalsMoveWithTheReferenceOfTheirKey) {
  // 5 twice: 4.75 is stored first, then 5.25 (4.75 < 5 gives the factor 1.05); 3 both times.
  EXPECT_EQ(AutoDecimals(5, "twice"), 3);
  EXPECT_EQ(AutoDecimals(5, "twice"), 3);
  // A value just above a threshold gets the decimals of the lower range once its reference
  // lies below it: 1.0 first (reference 0.95), then 1.0 again with the factor 1.05.
  EXPECT_EQ(AutoDecimals(1.0, "rising"), 3);
  EXPECT_EQ(AutoDecimals(1.0, "rising"), 4);
  // Other keys keep their own references.
  EXPECT_EQ(AutoDecimals(50000, "big"), 0);
  EXPECT_EQ(AutoDecimals(0.5, "small"), 4);
  EXPECT_EQ(AutoDecimals(50000, "big"), 0);
  EXPECT_EQ(FormatAutoDecimals("unit", 500, "cP"), "500.00 cP");
  EXPECT_EQ(FormatAutoDecimals("plain", 0.5), "0.5000");
}

TEST(RunDataFormat, DigitalOutputLedTextNamesStateConditionAndPolarity) {
  struct Case {
    bool active;
    std::uint16_t mode;
    double first, second;
    const char* text;
  };
  const Case cases[] = {
      {true, 21 | kDigitalOutputInverse, 5, 0, "1;Flow Rate Less than 5.00(Polarity: Inverse)"},
      {false, 22, 12.345, 0, "0;Flow Rate Greater than 12.35(Polarity: Normal)"},
      {false, 11, 2.5, 0, "0;Signal Strength Less than 2.5(Polarity: Normal)"},
      {true, 25, 1400, 1600, "1;Sound Speed between 1400 and 1600(Polarity: Normal)"},
      {true, 35 | kDigitalOutputInverse, 9, 9, "1;Total pulse(Polarity: Inverse)"},
      {false, 42, 80, 0, "0;PID efficiency greater than 80(Polarity: Normal)"},
      {false, 101, 3, 0, "0;Max flow greater than 3.00(Polarity: Normal)"},
      {true, 77, 1, 2, "1;(Polarity: Normal)"},  // a code without a condition text
  };
  for (const Case& c : cases)
    EXPECT_EQ(DigitalOutputLedText(c.active, c.mode, c.first, c.second), c.text) << c.mode;
}

TEST(RunDataFormat, ReplacedConditionTextThatReadsOtherArgumentsIsNotUsed) {
  // An edition text must not make the formatting read a text where a number was passed.
  SetEditionTextLookup([](std::uint32_t id) -> std::optional<std::string> {
    if (id == 18137) return std::string("Noise %s");
    if (id == 18151) return std::string("PID-Wirkungsgrad < %.0f");
    return std::nullopt;
  });
  EXPECT_EQ(DigitalOutputConditionText(102, 7, 0), "Noise greater than 7");
  EXPECT_EQ(DigitalOutputConditionText(41, 80, 0), "PID-Wirkungsgrad < 80");
  SetEditionTextLookup(nullptr);
}

TEST(RunDataFormat, NumbersKeepTheirPointUnderAGermanLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
  EXPECT_EQ(FormatTotalInUnit(12345, "gal{2}", TotalUnit::kAppended), "123.45 gal");
  EXPECT_EQ(FormatAutoDecimals("german", 2.5, "cP"), "2.500 cP");
  EXPECT_EQ(DigitalOutputConditionText(21, 1.5, 0), "Flow Rate Less than 1.50");
  std::setlocale(LC_ALL, "C");
}

TEST(ScaleFormat, DecimalsGrowAsTheScaleShrinks) {
  struct Case {
    double scale;
    const char* format;
  };
  const Case cases[] = {{0.01, "%.3f"}, {0.05, "%.2f"}, {0.1, "%.2f"}, {0.5, "%.1f"},
                        {1.0, "%.1f"},  {5, "%.0f"},    {50, "%.0f"}};
  for (const Case& c : cases) EXPECT_STREQ(ScaleFormat(c.scale), c.format) << c.scale;
}

}  // namespace
