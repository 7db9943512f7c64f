/*
 * Checks the two steps that guard printf-style formats known only at run time. PrintfArguments
 * lists the argument type that each conversion reads, or gives no value when it does not accept
 * the format. FormatChecked produces text only if the given arguments fit the conversions in
 * number and type.
 */
#include "toolkit/printf_arguments.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(PrintfArguments, ListsWhatEachConversionReads) {
  struct Case {
    const char* format;
    std::vector<std::string> arguments;
  };
  // Integer conversions such as %X, %u and %c all count as "i", with any length modifier in front,
  // so %lld gives "lli". %% reads nothing: "100%% sure" yields an empty list, which is still a
  // value and not a refusal.
  const Case cases[] = {
      {"Unable to open serial port 'COM%d'.", {"i"}},
      {"%s failed with error %d: %s", {"s", "i", "s"}},
      {"version(%4d.%04d)", {"i", "i"}},
      {"Please supply %.0f%s to the input", {"f", "s"}},
      {"%.02f %%", {"f"}},
      {"%-8X %#x %+u %c %p", {"i", "i", "i", "i", "p"}},
      {"%ld %lld %hd %hhu %lf %Lg", {"li", "lli", "hi", "hhi", "lf", "Lf"}},
      {"100%% sure", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    auto arguments = PrintfArguments(c.format);
    ASSERT_TRUE(arguments.has_value()) << c.format;
    EXPECT_EQ(*arguments, c.arguments) << c.format;
  }
}

TEST(PrintfArguments, RefusesWhatCannotBeFormattedSafely) {
  // Refused are a percent sign without a known conversion, %n because it writes through its
  // argument, widths or precisions taken from arguments or as large as 1000, numbered arguments,
  // and length modifiers that do not fit.
  for (const char* format : {"SigStr (%)", "50%", "%", "%n", "wrote %d%n", "%*d", "%.*f", "%1$s",
                             "%1000d", "%.1000f", "%q", "%llld", "%hld", "%ls%"})
    EXPECT_FALSE(PrintfArguments(format).has_value()) << format;
}

TEST(FormatChecked, FillsOnlyWhatItHasCheckedAgainstTheArguments) {
  struct Case {
    const char* format;
    std::initializer_list<FormatArgument> args;
    std::optional<std::string> expected;
  };
  // Integers arrive as long long and are cut to the width the conversion names: 300 as %hhu leaves
  // 300 - 256 = 44, 70000 as %hd leaves 70000 - 65536 = 4464, and -1 as %x gives ffffffff.
  const Case cases[] = {
      {"Unable to open serial port 'COM%d'.", {3LL}, "Unable to open serial port 'COM3'."},
      {"QuorinLink (Version: %s)", {std::string_view("4.10")}, "QuorinLink (Version: 4.10)"},
      {"version(%4d.%04d)", {2004LL, 512LL}, "version(2004.0512)"},
      {"%.2f%% of %s", {12.5, std::string_view("range")}, "12.50% of range"},
      {"%hhu %hd %ld %x", {300LL, 70000LL, 1LL << 40, -1LL}, "44 4464 1099511627776 ffffffff"},
      {"100%% sure", {}, "100% sure"},
      {"%d", {1LL, 2.0}, "1"},  // arguments beyond the conversions are not read
      {"%d %d", {1LL}, std::nullopt},
      {"%s", {1LL}, std::nullopt},
      {"%d", {std::string_view("1")}, std::nullopt},
      {"%f", {1LL}, std::nullopt},
      {"%Lf", {1.0}, std::nullopt},
      {"%p", {1LL}, std::nullopt},
      {"%n", {1LL}, std::nullopt},
      {"SigStr (%)", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatChecked(c.format, c.args), c.expected) << c.format;
  // A zero byte inside the format is refused, although the part before it, "%d", would fit the one
  // argument.
  EXPECT_EQ(FormatChecked(std::string_view("%d\0%s", 5), {1LL}), std::nullopt);
  EXPECT_EQ(FormatChecked("[%s]", {std::string_view("a\0b", 3)}), "[a]") << "a text ends at a zero";
}

}  // namespace
