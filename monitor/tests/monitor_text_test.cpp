// The monitor's text rules: frame lines, the pane's line buffer, trimming, event kinds and
// the stored settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/monitor_interfaces.h"
#include "monitor/monitor_settings.h"
#include "monitor/monitor_text.h"

namespace {

using namespace monitor;

// The expected digits for count bytes of 0xAB.
std::string Pairs(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "AB";
  return text;
}

// The table pins the limits of FormatDataLine as well as its null and negative inputs.
TEST(MonitorText, FrameLines) {
  const std::vector<std::uint8_t> three = {0x01, 0x03, 0x0A};
  // One byte more than fits after "TX-> ": 5 characters and 123 pairs make 251, which ends the
  // loop, so the 124th byte becomes the mark.
  const std::vector<std::uint8_t> many(124, 0xAB);
  const std::string longPrefix(200, 'p');
  struct Case {
    const char* what;
    const char* prefix;
    // Points into the vectors above, which must stay alive until the loop below has run.
    const std::uint8_t* data;
    std::int32_t size;
    std::string line;
  } cases[] = {
      {"three bytes", "TX-> ", three.data(), 3, "TX-> 01030A\n"},
      {"124 bytes: 123 pairs and the mark", "TX-> ", many.data(), 124,
       "TX-> " + Pairs(123) + "...\n"},
      {"123 bytes fit", "TX-> ", many.data(), 123, "TX-> " + Pairs(123) + "\n"},
      {"no prefix", nullptr, three.data(), 3, "01030A\n"},
      {"no data", "RX-> ", nullptr, 3, "RX-> \n"},
      {"negative size", "RX-> ", three.data(), -1, "RX-> \n"},
      {"long prefix kept to 125", longPrefix.c_str(), nullptr, 0, std::string(125, 'p') + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDataLine(c.prefix, c.data, c.size), c.line) << c.what;
}

TEST(MonitorText, PaneBufferExpandsBreaksAndMarksWhatIsCut) {
  EXPECT_EQ(PaneText("TX-> 01\n"), "TX-> 01\r\n");
  const std::string cut = PaneText(std::string(600, 'x'));
  EXPECT_EQ(cut.size(), 510u);
  // The mark replaces characters 507 to 509, so the total stays at 510.
  EXPECT_EQ(cut.substr(507), "...");
  // Expanded breaks count: 300 breaks need 600 characters.
  const std::string breaks = PaneText(std::string(300, '\n'));
  // 255 breaks fill the 510 characters exactly; the 256th no longer fits and causes the cut.
  EXPECT_EQ(breaks.size(), 510u);
  EXPECT_EQ(breaks.substr(507), "...");
  // Exactly full is not cut, so no mark appears.
  EXPECT_EQ(PaneText(std::string(510, 'y')), std::string(510, 'y'));
}

// The rows cover both bounds. 256 / 16 gives 16, but 20 / 16 gives 1 and is raised to 2. One line
// below the limit, at 255, nothing is deleted.
TEST(MonitorText, TrimmingDeletesASixteenthOfTheLimit) {
  struct Case {
    int maxLines, lines, chars, deleted;
  } cases[] = {
      {256, 256, 5000, 16}, {256, 255, 5000, 0},  {20, 20, 500, 2},
      {2, 2, 10, 2},        {256, 100, 40000, 3},  // past 30000 characters the limit halves
      {256, 3, 40000, 0},                          // half of 3 is below 2: nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinesToTrim(c.maxLines, c.lines, c.chars), c.deleted)
        << c.maxLines << " " << c.lines << " " << c.chars;
}

TEST(MonitorText, EventKinds) {
  struct Case {
    std::uint32_t type;
    const char* prefix;
    std::optional<Counter> counter;
  } cases[] = {
      {CPE_TYPE_RX_OK, "RX-> ", Counter::kRxFrames},
      {CPE_TYPE_RX_TIMEOUT, "RX (Timeout)-> ", Counter::kRxTimeouts},
      {CPE_TYPE_RX_ERR_CRC, "RX (CRC)-> ", Counter::kRxCrcErrors},
      {CPE_TYPE_RX_BUFOVFLOW, "RX (Buf Overflow)-> ", std::nullopt},
      {CPE_TYPE_TX_OK, "TX-> ", Counter::kTxFrames},
      {CPE_TYPE_TX_ERR, "TX (Tx Err)-> ", Counter::kTxErrors},
      {CPE_TYPE_TX_BUFOVFLOW, "TX (Buf Overflow)-> ", Counter::kTxErrors},
  };
  for (const Case& c : cases) {
    const auto kind = KindOfEvent(c.type);
    // Must be an ASSERT, since the next lines dereference the optional.
    ASSERT_TRUE(kind) << c.type;
    EXPECT_STREQ(kind->prefix, c.prefix);
    // Compares the optionals themselves, so the receive overflow row passes only if no counter is
    // set.
    EXPECT_EQ(kind->counter, c.counter) << c.prefix;
  }
  // KindOfEvent matches whole values, so a number that equals none of the seven kinds gives
  // nothing.
  for (std::uint32_t other : {0u, 0xFFFFu, 0xFFFF0000u, 3u}) EXPECT_FALSE(KindOfEvent(other));
}

TEST(MonitorSettingsText, FontValues) {
  EXPECT_EQ(ParseFont("Lucida Console,10,400,0"), (FontSetting{"Lucida Console", 10, 400, false}));
  EXPECT_EQ(ParseFont("Courier,9,700,1"), (FontSetting{"Courier", 9, 700, true}));
  // In turn: a digit in the face, a missing field, an empty text, no face, a size that is no
  // number and one field too many.
  for (const char* bad : {"Courier New 2,9,400,0", "Courier,9,400", "", ",9,400,0",
                          "Courier,x,400,0", "Courier,9,400,0,1"})
    EXPECT_FALSE(ParseFont(bad)) << bad;
  EXPECT_FALSE(ParseFont(std::string(40, 'a') + ",9,400,0")) << "a face longer than 31";
  // Formatting and parsing must be inverse for a valid font; an italic flag written as 1 has to
  // come back as true.
  const FontSetting font{"Lucida Console", 11, 700, true};
  EXPECT_EQ(ParseFont(FormatFont(font)), font);
}

TEST(MonitorSettingsText, WindowPlacementKeepsItsStoredOrder) {
  // The four rectangle numbers all differ, so a mix-up such as right with top cannot go unnoticed.
  // The -1 fields show that negative numbers are accepted.
  const auto placement = ParseWindowPlacement("1,0,-1,-1,-1,-1,100,500,50,400");
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->left, 100);
  EXPECT_EQ(placement->right, 500);
  EXPECT_EQ(placement->top, 50);
  EXPECT_EQ(placement->bottom, 400);
  EXPECT_EQ(FormatWindowPlacement(*placement), "1,0,-1,-1,-1,-1,100,500,50,400");
  EXPECT_TRUE(IntersectsScreen(*placement, 1024, 768));
  // The left edge at 2000 lies beyond the width of 1024, although the vertical range fits.
  EXPECT_FALSE(IntersectsScreen(*ParseWindowPlacement("1,0,0,0,0,0,2000,2400,100,300"), 1024, 768));
  // Nine fields, a last field that is no number, and eleven fields.
  for (const char* bad : {"1,0,0,0,0,0,1,2,3", "1,0,0,0,0,0,1,2,3,x", "1,0,0,0,0,0,1,2,3,4,5"})
    EXPECT_FALSE(ParseWindowPlacement(bad)) << bad;
}

}  // namespace
