/*
 * Checks how string 4 of an edition's texts selects a colour scheme, which colour table a chart
 * name then gets, and the byte order of a COLORREF. The fixture installs a text lookup,
 * SelectColourScheme turns its answer into the current scheme, and GetChartColours reads that
 * scheme. Lookup and scheme outlive a single test, so TearDown puts both back.
 */
#include "toolkit/colour_scheme.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/string_lookup.h"

namespace {

// The records exactly as the colour table of the schemes lists them (words 1 to 13).
ChartColourTable Record(std::vector<COLORREF> words) {
  // Slot 0 holds 56 in every record, and words[i] lands in slot i + 1. Slots past the list stay
  // zero from the braces: the eight words of kDN fill slots 1 to 8.
  ChartColourTable r{};
  r[0] = 56;
  for (std::size_t i = 0; i < words.size(); ++i) r[i + 1] = words[i];
  return r;
}
ChartColourTable WithBackground(ChartColourTable r, COLORREF background) {
  // Slot 2 is the second word of a record, 0x000000 in kHN. The table arrives by value, so the
  // shared constant keeps its own background.
  r[2] = background;
  return r;
}
const ChartColourTable kDN =
    Record({0xFFFFFF, 0x000000, 0x80FF80, 0xFFFFFF, 0x808080, 0x0080FF, 0x00FF80, 0xFFFFFF});
const ChartColourTable kHN =
    Record({0xFFFFFF, 0x000000, 0x80FF80, 0xFFFFFF, 0x808080, 0xFFFFFF, 0x00FF00});
const ChartColourTable kPN = Record({0xFFFFFF, 0x000000, 0x80FF80, 0xFFFFFF, 0x808080, 0x0000FF,
                                     0xFFFFFF, 0x00FF00, 0x006080, 0x806080, 0xFF6080, 0x00FFFF});
const ChartColourTable kDW =
    Record({0x000000, 0xFFFFFF, 0x004020, 0x404040, 0x808080, 0x002080, 0x802000});
const ChartColourTable kHW =
    Record({0x000000, 0xFFFFFF, 0x004020, 0x404040, 0x808080, 0x000000, 0x00FF00});

// Answers string 4 with the given text, as an edition's resources would.
class ColourSchemeTest : public ::testing::Test {
 protected:
  void UseEditionText(std::string text) {
    // The lambda holds its own copy of the text, because the lookup is called after this function
    // has returned.
    SetEditionTextLookup([text](std::uint32_t id) -> std::optional<std::string> {
      if (id == 4) return text;
      return std::nullopt;
    });
  }
  void TearDown() override {
    SetEditionTextLookup(nullptr);
    SetColourScheme(ColourScheme::Normal);
  }
};

TEST_F(ColourSchemeTest, StringFourNamesTheSchemeExactly) {
  const std::vector<std::pair<std::string, ColourScheme>> cases = {
      {"White", ColourScheme::White},   {"Blue", ColourScheme::Blue},
      {"Silver", ColourScheme::Silver}, {"Normal", ColourScheme::Normal},
      {"white", ColourScheme::Normal},  {"Silver ", ColourScheme::Normal},
      {"", ColourScheme::Normal},
  };
  for (const auto& [text, scheme] : cases) {
    // Starting from Blue shows that an unknown text resets the scheme to Normal instead of leaving
    // the current one in place.
    SetColourScheme(ColourScheme::Blue);
    UseEditionText(text);
    EXPECT_EQ(SelectColourScheme(), scheme) << '"' << text << '"';
    EXPECT_EQ(GetColourScheme(), scheme) << '"' << text << '"';
  }
  // Without an edition the program's own string 4, "Normal", decides.
  SetEditionTextLookup(nullptr);
  SetColourScheme(ColourScheme::Silver);
  EXPECT_EQ(SelectColourScheme(), ColourScheme::Normal);
}

TEST_F(ColourSchemeTest, EveryChartGetsItsSchemesRecord) {
  const std::map<ColourScheme, std::vector<ChartColourTable>> expected = {
      // Graph_HistData, Graph_PidData, any other chart
      {ColourScheme::Normal, {kHN, kPN, kDN}},
      {ColourScheme::White, {kHW, kPN, kDW}},
      {ColourScheme::Blue,
       {WithBackground(kHN, 0x4C4533), WithBackground(kPN, 0x4C4533),
        WithBackground(kDN, 0x4C4533)}},
      {ColourScheme::Silver,
       {WithBackground(kHN, 0x626361), WithBackground(kPN, 0x626361),
        WithBackground(kDN, 0x626361)}},
  };
  for (const auto& [scheme, records] : expected) {
    SetColourScheme(scheme);
    const int s = static_cast<int>(scheme);
    EXPECT_EQ(GetChartColours("Graph_HistData"), records[0]) << s;
    EXPECT_EQ(GetChartColours("Graph_PidData"), records[1]) << s;
    // Names must match exactly: a change of case or a trailing space already leads to the third
    // record.
    for (const char* other :
         {"Graph_A2dFft", "Graph_HistFft", "graph_histdata", "Graph_PidData ", ""}) {
      EXPECT_EQ(GetChartColours(other), records[2]) << s << " " << other;
    }
  }
}

TEST(ColorRef, SplitsIntoRedGreenBlue) {
  // Red is the low byte: 0x0080FF has FF in bits 0 to 7, 80 for green above it and 00 for blue.
  EXPECT_EQ(SplitColorRef(0x0080FF), (RgbColour{255, 128, 0}));
  EXPECT_EQ(SplitColorRef(0x4C4533), (RgbColour{0x33, 0x45, 0x4C}));
  EXPECT_EQ(RGB(255, 128, 0), 0x0080FFu);
  EXPECT_EQ(GetBValue(0xFF123456), 0x12);  // the top byte is not a channel
}

}  // namespace
