// What the status displays say about an instrument: status-bit lists, unit-problem tags,
// the overall state, the version texts and the Kavix tool tip.
#include "app/unit_status_text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

#include "config/ole_date.h"
#include "toolkit/program_strings.h"

namespace {

// The defaults describe a unit with no problem: 2010.401 lies past the old-software limit and no
// flag is set, so the cases below name just the fields they change.
struct UnitFields {
  std::uint16_t year = 2010;
  std::uint16_t monthDay = 401;
  std::uint16_t flags = 0;
  std::uint16_t word10 = 1;
  std::uint16_t compiler = 0;
  std::uint16_t bios = 0;
};

// Stores each field low byte first at its fixed offset: a bios of 0x6103 puts 0x03 in byte 34 and
// 0x61 in byte 35. Bytes not written stay zero.
UnitInfo MakeUnit(const UnitFields& f) {
  std::array<std::uint8_t, UnitInfo::kBytes> bytes{'Q', 'R', 'N', 'E', 11};
  auto put = [&bytes](std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  put(10, f.word10);
  put(12, f.year);
  put(14, f.monthDay);
  put(32, f.compiler);
  put(34, f.bios);
  put(48, f.flags);
  return UnitInfo(bytes);
}

class UnitStatusTextTest : public ::testing::Test {
 protected:
  UnitStatusTextTest() { InstallProgramStrings(); }
};

TEST_F(UnitStatusTextTest, ListsTheSetBitsInTableOrder) {
  EXPECT_EQ(FormatStatusBits(0), "");
  EXPECT_EQ(FormatStatusBits(0x100), "Rx Ref waveform missing");
  // Four bits are set in this word, 0x88010001, and four texts come back, joined by CR LF with
  // none after the last.
  EXPECT_EQ(FormatStatusBits(0x08000001u | 0x80000000u | 0x00010000u),
            "Software not properly loaded (OTP Missing)\r\nSystem Parameters Invalid\r\n"
            "Simulated Run (Nonzero SysAuxFlags in SysAuxConfig)\r\nLow Signal Strength");
  EXPECT_EQ(FormatStatusBits(0x00000002u), "") << "a bit without a text";
}

TEST_F(UnitStatusTextTest, ClassifiesTheStatusWordAsUnsigned) {
  // 0x100 alone is still OK but 0x101 is a warning, and 0xFFFF is the last warning before 0x10000
  // becomes an error. Read as signed, 0x80000000 would be negative and fall below that limit.
  const std::vector<std::pair<std::uint32_t, OverallState>> cases = {
      {0, OverallState::kOk},
      {0x100, OverallState::kOk},
      {0x101, OverallState::kWarnings},
      {0x80, OverallState::kWarnings},
      {0xFFFF, OverallState::kWarnings},
      {0x10000, OverallState::kErrors},
      {0x40000000, OverallState::kErrors},
      {0x80000000, OverallState::kErrors},
  };
  for (const auto& [status, state] : cases) {
    EXPECT_EQ(ClassifyStatusWord(status), state) << std::hex << status;
  }
  EXPECT_EQ(OverallStateTextId(OverallState::kErrors), 18076u);
  EXPECT_EQ(OverallStateColour(OverallState::kWarnings), 0x00FFFFu);
}

TEST_F(UnitStatusTextTest, TagsAUnitProblemByTheFirstMatchingRule) {
  EXPECT_EQ(UnitProblemTag(nullptr), "<NoSysId>");
  // The flagged cases drop one flag at a time, from 0x8102 to 0x8100 to 0x0100, to show which tag
  // wins. The last case is old software too, yet it gets the tag of its flag, so the version rule
  // comes later.
  const std::vector<std::pair<UnitFields, std::string>> cases = {
      {{}, ""},
      {{.flags = 0x0002 | 0x8000 | 0x0100}, "<OtpCorrupted>"},
      {{.flags = 0x8000 | 0x0100}, "<FatalError>"},
      {{.flags = 0x0100}, "<NoCalc>"},
      {{.flags = 0x0010}, ""},  // connected through Com B is no problem
      {{.year = 2005, .monthDay = 511}, "<Old Sftwr>"},
      {{.year = 2005, .monthDay = 512}, ""},
      {{.year = 2004, .monthDay = 1231, .flags = 0x0100}, "<NoCalc>"},
  };
  for (const auto& [fields, tag] : cases) {
    const UnitInfo unit = MakeUnit(fields);
    EXPECT_EQ(UnitProblemTag(&unit), tag)
        << fields.year << "." << fields.monthDay << " flags " << std::hex << fields.flags;
  }
}

TEST_F(UnitStatusTextTest, FormatsTheToolVersions) {
  // The year fills the high half and month-day the low half, so versions compare as plain numbers.
  // These two are one day apart, and between them the BIOS text for 0x5204 changes from 5.32.01 to
  // 5.32.02.
  constexpr std::uint32_t kBefore = 2008u << 16 | 901u;
  constexpr std::uint32_t kFrom = 2008u << 16 | 902u;
  struct Case {
    std::uint16_t word;
    ToolKind tool;
    std::uint32_t firmware;
    const char* text;
  };
  // The plain rule is nibble, nibble, byte, with the byte padded to two digits: 0x6103 reads
  // 6.1.03 and 0xF2FF reads 15.2.255. The words 0 and 0x0FFF are special, and 0x5201 follows the
  // plain rule for the compiler but not for the BIOS.
  for (const Case& c :
       {Case{0, ToolKind::kBios, kFrom, "5.31.02"}, Case{0, ToolKind::kCompiler, kFrom, "4.1.03"},
        Case{0x0FFF, ToolKind::kBios, kFrom, ""}, Case{0x5201, ToolKind::kBios, kFrom, "5.31.02"},
        Case{0x5201, ToolKind::kCompiler, kFrom, "5.2.01"},
        Case{0x5204, ToolKind::kBios, kBefore, "5.32.01"},
        Case{0x5204, ToolKind::kBios, kFrom, "5.32.02"},
        Case{0x6103, ToolKind::kBios, kFrom, "6.1.03"},
        Case{0xF2FF, ToolKind::kCompiler, kFrom, "15.2.255"}}) {
    EXPECT_EQ(ToolVersionText(c.word, c.tool, c.firmware), c.text) << std::hex << c.word;
  }
}

TEST_F(UnitStatusTextTest, WritesTheVersionAndSerialPanes) {
  // Firmware 2008.1122 is later than 2008.902, so BIOS word 0x5204 must read 5.32.02: the tool tip
  // takes the firmware version from the unit itself.
  const UnitInfo unit =
      MakeUnit({.year = 2008, .monthDay = 1122, .compiler = 0x6103, .bios = 0x5204});
  EXPECT_EQ(VersionPaneText(unit), "Ver=2008.1122");
  EXPECT_EQ(VersionPaneToolTip(unit),
            "Version = 2008.1122\r\nBiosVer = 5.32.02\r\nCompilerVer = 6.1.03");
  EXPECT_EQ(SerialPaneText(unit).substr(0, 3), "SN=");
}

TEST_F(UnitStatusTextTest, TellsWhenKavixWasLastInitialised) {
  std::tm when{};
  when.tm_year = 2011 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 14;
  when.tm_hour = 9;  // a 32-bit date keeps eighths of a day exactly
  // The date is 40616.375 days. At that size a float steps by 1/256 day, over five minutes, so an
  // odd minute could come back changed.
  const auto date = std::bit_cast<std::uint32_t>(static_cast<float>(OleDateFromTime(when)));
  auto payload = [&](std::uint16_t flags) {
    std::vector<std::uint8_t> bytes(288);
    bytes[0] = static_cast<std::uint8_t>(flags);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(date >> (8 * i));
    return bytes;
  };
  const std::string notYet =
      "Kavix is enabled for this sensor. Not yet initialized.\nPlease run Kavix "
      "initialization\nto get improved PID performance";
  // Starting from true shows that the call itself clears the flag for an empty payload.
  bool initialised = true;
  EXPECT_EQ(KavixPaneToolTip({}, initialised), notYet);
  EXPECT_FALSE(initialised);
  EXPECT_EQ(KavixPaneToolTip(payload(0), initialised), notYet);
  EXPECT_FALSE(initialised);
  EXPECT_EQ(KavixPaneToolTip(std::vector<std::uint8_t>{1, 0, 0}, initialised), notYet)
      << "a record too short for its time";
  EXPECT_EQ(KavixPaneToolTip(payload(1), initialised),
            "Kavix is enabled for this sensor.\nLast Initialization run on 2011/03/14 09:00");
  EXPECT_TRUE(initialised);
}

}  // namespace
