/*
 * Checks FormatText, a printf-like formatter over a list of typed arguments, against a table of
 * formats, and TargetDataText, which asks an installed lookup before it uses its built-in text.
 * The lookup stays in force between calls, so the second test ends by installing an empty one.
 */
#include "comm/target_data_texts.h"

#include <gtest/gtest.h>

#include "toolkit/string_lookup.h"

namespace {

TEST(TargetDataTextsTest, FormatsTakeOnlyTheArgumentsGiven) {
  struct Case {
    const char* format;
    std::initializer_list<TextArg> args;
    std::string expected;
  };
  // Arguments carry their own type, so a number given to %s and a text given to %d are both
  // written as they are. In "%ld%.2f" the l is skipped, and the precision form comes out
  // unchanged.
  const Case cases[] = {
      {"(%4d.%04d)", {2004, 512}, "(2004.0512)"},
      {"%4d|%04d", {7, 7}, "   7|0007"},
      {"%-4d|", {7}, "7   |"},
      {"%05d", {-42}, "-0042"},
      {"%X-%08X-%04X-%02X", {0x2A, 0x1234ABCD, 0x0102, 3}, "2A-1234ABCD-0102-03"},
      {"%x %u", {-1, -1}, "ffffffff 4294967295"},
      {"Flow Rate(%s)", {std::string_view("ml/min")}, "Flow Rate(ml/min)"},
      {"%s and %d", {12, std::string_view("text")}, "12 and text"},
      // More conversions than arguments: the rest write nothing, nothing is read past.
      {"%d %s %d", {1}, "1  "},
      {"SigStr (%)", {}, "SigStr (%)"},
      {"100%% done %", {}, "100% done %"},
      {"%ld%.2f", {5}, "5%.2f"},
      {"%999999d", {1}, std::string(63, ' ') + "1"},  // widths are capped
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
}

TEST(TargetDataTextsTest, TheStringTableWinsOverTheBuiltInText) {
  EXPECT_EQ(TargetDataText(kTextSoundSpeed), "Speed of Sound (FPS)");
  EXPECT_EQ(TargetDataText(kTextOldFirmware),
            "The flowmeter has an older firmware version(%4d.%04d).\n"
            "Please upgrade to the latest version (%4d.%04d or higher).");
  SetProgramTextLookup([](std::uint32_t id) -> std::optional<std::string> {
    if (id == kTextSoundSpeed) return "Schallgeschwindigkeit (FPS)";
    // An id the lookup does not know falls back to the built-in text, which the SigStr check below
    // relies on.
    return std::nullopt;
  });
  EXPECT_EQ(TargetDataText(kTextSoundSpeed), "Schallgeschwindigkeit (FPS)");
  EXPECT_EQ(TargetDataText(kTextSigStr), "SigStr (%)");
  SetProgramTextLookup({});
}

}  // namespace
