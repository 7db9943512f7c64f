#include "toolkit/printf_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintfArguments, ListsWhatEachConversionReads) {
  struct Case {
    const char* format;
    std::vector<std::string> arguments;
  };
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
  for (const char* format : {"SigStr (%)", "50%", "%", "%n", "wrote %d%n", "%*d", "%.*f", "%1$s",
                             "%1000d", "%.1000f", "%q", "%llld", "%hld", "%ls%"})
    EXPECT_FALSE(PrintfArguments(format).has_value()) << format;
}

}  // namespace
