// Tick-label formats: printf formats of one double, and everything that would make printf
// read past its one argument refused as an empty text.
#include "toolkit/graph_label_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(GraphLabelFormat, FormatsOneDoubleAndRefusesWhatPrintfCouldNotDoSafely) {
  struct {
    const char* format;
    double value;
    const char* expected;
  } const cases[] = {
      {"%.0f", 12.6, "13"},
      {"%.2f", 1.5, "1.50"},
      {"%g us", 0.25, "0.25 us"},
      {"%5.1lf", 2, "  2.0"},
      {"%+.1e", 1500, "+1.5e+03"},
      {"%%%.0f", 5, "%5"},
      {"V", 1, "V"},                                               // no conversion: the text itself
      {"%.40f", 1, "1.0000000000000000000000000000000000000000"},  // longer than a line
      {"", 1, ""},
      {"%d", 1, ""},
      {"%s", 1, ""},
      {"%n", 1, ""},
      {"%f %f", 1, ""},
      {"%*f", 1, ""},
      {"%.*f", 1, ""},
      {"%999f", 1, ""},
      {"%Lf", 1, ""},
      {"%", 1, ""},
      {"%.2", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatGraphLabel(c.format, c.value), c.expected);
  }
  EXPECT_EQ(FormatGraphLabel(std::string_view("%f\0%s", 5), 1), "");
}

TEST(GraphLabelFormat, KeepsTheDecimalPointUnderAGermanLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
  const std::string text = FormatGraphLabel("%.2f", 1.5);
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(text, "1.50");
}

}  // namespace
