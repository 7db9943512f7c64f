/*
 * Checks the reading of the edition text, a list of key=value items parted by semicolons, into
 * number fields. The table covers ParseEditionOptions; the last test covers the program's own text
 * through GetEditionOptions.
 */
#include "app/edition_options.h"

#include <gtest/gtest.h>

#include "toolkit/program_strings.h"

namespace {

struct Case {
  const char* name;
  const char* text;
  int kavix;
  int altRunDataLayout;
};

class EditionText : public ::testing::TestWithParam<Case> {};

TEST_P(EditionText, ParsesKnownKeys) {
  const Case& c = GetParam();
  const EditionOptions options = ParseEditionOptions(c.text);
  EXPECT_EQ(options.kavix, c.kavix);
  EXPECT_EQ(options.altRunDataLayout, c.altRunDataLayout);
  EXPECT_EQ(options.text, c.text);
}

// A value must be a number from end to end, so "1x" is ignored rather than read as 1. An ignored
// item leaves an earlier value standing, as 5 followed by "on" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditionText,
    ::testing::Values(
        Case{"program", "KAVIX=1", 1, 0}, Case{"both", "KAVIX=1;NEV=0", 1, 0},
        Case{"nev_only", "NEV=3", 0, 3}, Case{"empty", "", 0, 0},
        Case{"empty_items", ";;KAVIX=2;;", 2, 0}, Case{"no_equals_ignored", "KAVIX;NEV=1", 0, 1},
        Case{"three_parts_ignored", "KAVIX=1=2;NEV=1", 0, 1},
        Case{"empty_value_ignored", "KAVIX=", 0, 0}, Case{"empty_key_ignored", "=1", 0, 0},
        Case{"later_wins", "KAVIX=1;KAVIX=0", 0, 0}, Case{"keys_keep_case", "kavix=1;Nev=1", 0, 0},
        Case{"unknown_key", "FOO=1;KAVIX=4", 4, 0}, Case{"negative", "NEV=-2", 0, -2},
        Case{"no_number_ignored", "KAVIX=yes;NEV=1x", 0, 0},
        Case{"no_number_keeps_earlier", "KAVIX=5;KAVIX=on", 5, 0},
        Case{"out_of_range_ignored", "KAVIX=99999999999", 0, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GetEditionOptions, ReadsStringFiveOfTheProgramOnFirstUse) {
  InstallProgramStrings();
  const EditionOptions& options = GetEditionOptions();
  EXPECT_EQ(options.text, "KAVIX=1");
  EXPECT_EQ(options.kavix, 1);
  EXPECT_EQ(options.altRunDataLayout, 0);
  // Equal addresses show that later calls return the same object instead of parsing again.
  EXPECT_EQ(&GetEditionOptions(), &options);
}

}  // namespace
