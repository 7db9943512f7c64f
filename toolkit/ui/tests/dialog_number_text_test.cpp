// The number readings of dialog edits: the window-text rule, the data-exchange rule for
// floating-point edits and the dialog-integer rule.
#include "toolkit/ui/dialog_number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

struct DoubleCase {
  const char* text;
  std::optional<double> window;    // ParseWindowDouble
  std::optional<double> exchange;  // ParseEditDouble
};

TEST(DialogNumberText, DoubleRulesDifferOnlyWhereTheProgramReliesOnIt) {
  const DoubleCase cases[] = {
      {"1.5", 1.5, 1.5},
      {" 1.5", 1.5, 1.5},
      {"1.5 ", std::nullopt, 1.5},  // a trailing blank: refused by the window rule only
      {"1.5\t", std::nullopt, 1.5},
      {"\t2", 2.0, 2.0},
      {"1.5x", std::nullopt, std::nullopt},
      {"1.5 x", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      {"-2.25e3", -2250.0, -2250.0},
      {"+3", 3.0, 3.0},
      {"+-3", std::nullopt, std::nullopt},
      {".5", 0.5, 0.5},
      {"0", 0.0, 0.0},
      {"0.000", 0.0, 0.0},
      {"-0", -0.0, std::nullopt},  // a zero counts only when written with a leading '0'
      {".0", 0.0, std::nullopt},
      {"+0", 0.0, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},  // never the decimal comma of a locale
      {"inf", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1e999", std::nullopt, std::nullopt},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(ParseWindowDouble(c.text), c.window);
    EXPECT_EQ(ParseEditDouble(c.text), c.exchange);
  }
}

TEST(DialogNumberText, IntegersMustBeWholeAndFitTheField) {
  EXPECT_EQ(ParseEditInteger<std::int32_t>("42"), 42);
  EXPECT_EQ(ParseEditInteger<std::int32_t>("  -42"), -42);
  EXPECT_EQ(ParseEditInteger<std::int32_t>("+7"), 7);
  EXPECT_EQ(ParseEditInteger<std::int32_t>("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseEditInteger<std::uint32_t>("4294967295"), UINT32_MAX);
  EXPECT_EQ(ParseEditInteger<std::int16_t>("32767"), 32767);
  for (const char* refused : {"", " ", "42 ", "4.2", "42x", "x42", "--1", "+-1", "2147483648"})
    EXPECT_EQ(ParseEditInteger<std::int32_t>(refused), std::nullopt) << refused;
  EXPECT_EQ(ParseEditInteger<std::uint32_t>("-1"), std::nullopt);
  EXPECT_EQ(ParseEditInteger<std::uint16_t>("70000"), std::nullopt);
  EXPECT_EQ(ParseEditInteger<std::int16_t>("-32769"), std::nullopt);
}

}  // namespace
