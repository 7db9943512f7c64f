/*
 * Checks the order in which a text id is resolved: the edition's lookup, then the program's, then
 * the built-in texts. Both lookups are set process-wide, so the test clears them again at the end.
 */
#include "toolkit/string_lookup.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TextLookup Table(std::map<std::uint32_t, std::string> texts) {
  return [texts](std::uint32_t id) -> std::optional<std::string> {
    auto it = texts.find(id);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  };
}

TEST(LoadText, TheEditionComesFirstThenTheProgramThenTheBuiltInTexts) {
  EXPECT_EQ(LoadText(4), "Normal");
  EXPECT_FALSE(FindText(18295).has_value());
  EXPECT_EQ(LoadText(18295), "");

  SetProgramTextLookup(
      Table({{4, "Normal"}, {18295, "Unable to update transmit Waveform"}, {7, "program"}}));
  // Id 18295 is left out here, so the nullopt from this table must let the search go on to the
  // program's.
  SetEditionTextLookup(Table({{4, "Silver"}, {7, ""}}));
  EXPECT_EQ(LoadText(4), "Silver");
  EXPECT_EQ(LoadText(18295), "Unable to update transmit Waveform");
  // An empty text of the edition is still its text.
  ASSERT_TRUE(FindText(7).has_value());
  EXPECT_EQ(*FindText(7), "");

  SetEditionTextLookup(nullptr);
  EXPECT_EQ(LoadText(7), "program");
  SetProgramTextLookup(nullptr);
  EXPECT_EQ(LoadText(7), "");
  EXPECT_EQ(LoadText(4), "Normal");
}

}  // namespace
