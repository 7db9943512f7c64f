/*
 * Checks the texts that describe a connected target: its errors, stored files, free flash,
 * communication quality and extra data. Each test fills a small block or structure, passes it to
 * one function and compares the text exactly. When information is missing, such as no unit, a
 * total of zero or a short block, a placeholder or an empty string must come out. The rate meter
 * is the only part that remembers earlier calls, so the order and the times of its updates matter.
 */
#include "tools/target_diag_texts.h"

#include <gtest/gtest.h>

#include <array>

#include "comm/status_bit_texts.h"
#include "platform/byte_codec.h"
#include "toolkit/program_strings.h"

namespace {

class TargetDiagTextsTest : public ::testing::Test {
 protected:
  // Runs before each test, because the expected texts depend on the program strings being
  // installed.
  TargetDiagTextsTest() { InstallProgramStrings(); }
};

// A 2007 unit: files 0-2 in RAM, 9 and 18 in EEPROM, the rest in FLASH.
UnitInfo Unit(std::uint16_t flags = 0, std::uint16_t used = 1000, std::uint16_t total = 4000) {
  std::array<std::uint8_t, UnitInfo::kBytes> bytes{};
  platform::WriteLe16(bytes, 12, 2007);
  platform::WriteLe16(bytes, 14, 801);
  bytes[16] = 0x1;
  platform::WriteLe32(bytes, 17, 0x302A);
  // Files with a number below this one are in RAM.
  platform::WriteLe16(bytes, 38, 3);
  // One bit for each file number marks those in EEPROM; what neither rule covers is in FLASH.
  platform::WriteLe32(bytes, 40, 1u << 9 | 1u << 18);
  platform::WriteLe16(bytes, 44, used);
  platform::WriteLe16(bytes, 46, total);
  platform::WriteLe16(bytes, 48, flags);
  return UnitInfo(bytes);
}

TEST_F(TargetDiagTextsTest, ErrorListInTableOrderThenUnitFlags) {
  // Bits 0, 7, 24 and 31 are set. The low signal text belongs to bit 0 yet comes last, since the
  // order is that of the table and not of the bits.
  EXPECT_EQ(TargetErrorTexts(0x81000081u, 0),
            (std::vector<std::string>{
                "Software not properly loaded (OTP Missing)", "A/D Offset Error",
                "Some files are temporary - will be lost on reset", "Low Signal Strength"}));
  EXPECT_EQ(FormatStatusBits(0x81000081u),
            "Software not properly loaded (OTP Missing)\r\nA/D Offset Error\r\n"
            "Some files are temporary - will be lost on reset\r\nLow Signal Strength");
  EXPECT_TRUE(TargetErrorTexts(0, 0).empty());
  EXPECT_EQ(TargetErrorTexts(0x00000001u, 0x8102),
            (std::vector<std::string>{"Low Signal Strength", "OTP Corrupted",
                                      "Unexpected Fatal Error", "Calculations not running"}));
  // Every named bit has its own text.
  std::vector<std::string> all = TargetErrorTexts(0xFFFFFFFFu, 0);
  // With all 32 bits set there are as many texts as table entries, so unnamed bits add nothing.
  EXPECT_EQ(all.size(), kStatusBitTexts.size());
}

TEST_F(TargetDiagTextsTest, FileRows) {
  const UnitInfo unit = Unit();
  struct Case {
    int id;
    int version;
    bool temporary;
    const UnitInfo* unit;
    TargetFileRow row;
  };
  // File 19 is outside the RAM numbers and the EEPROM bits, so it is in FLASH, while a null unit
  // leaves the place unknown. The temporary mark is added in both cases. File 16 has no known name
  // and still gets a full row.
  const std::vector<Case> cases = {
      {19, 1, true, &unit, {"19", "HrdwrCfg", "FLASH (Temp)", "1 (2)", "8"}},
      {0, 1, false, &unit, {"0", "RunTimeData", "RAM", "1", "8"}},
      {18, 1, false, &unit, {"18", "KavixCfg", "EEPROM", "1", "8"}},
      {16, 3, false, &unit, {"16", "?????", "FLASH", "3 (0)", "8"}},
      {6, 1, true, nullptr, {"6", "SysConfig", "??? (Temp)", "1", "8"}},
  };
  for (const Case& c : cases) {
    FlashFileRecordPtr record = CreateFileRecord(c.id, 8, c.version);
    SetFileRecordTemporary(record.get(), c.temporary);
    const TargetFileRow row = MakeTargetFileRow(*record, c.unit);
    EXPECT_EQ(row.id, c.row.id);
    EXPECT_EQ(row.description, c.row.description) << c.id;
    EXPECT_EQ(row.location, c.row.location) << c.id;
    EXPECT_EQ(row.version, c.row.version) << c.id;
    EXPECT_EQ(row.size, c.row.size) << c.id;
  }
}

TEST_F(TargetDiagTextsTest, FreeFlash) {
  const UnitInfo unit = Unit(0, 1000, 4000);
  // The free part is 4000 - 1000 = 3000, and the text shows both figures doubled: 6000 of 8000.
  EXPECT_EQ(FreeFlashText(&unit), "6000/8000 (75%)");
  const UnitInfo empty = Unit(0, 0, 0);
  EXPECT_EQ(FreeFlashText(&empty), "NA") << "a total of 0 must not divide";
  EXPECT_EQ(FreeFlashText(nullptr), "NA");
}

TEST_F(TargetDiagTextsTest, CommStatusTexts) {
  CommStatistics stats;
  stats.port = 3;
  stats.framesSent = 100;
  stats.timeouts = 3;
  stats.crcErrors = 1;
  // Timeouts and CRC errors count together: 3 + 1 out of 100 frames sent.
  EXPECT_EQ(CommErrorRateText(stats), "4.00 %");
  EXPECT_EQ(LocalComPortText(stats), "COM3");
  // With no frames sent there is nothing to divide by, and the rate is shown as zero.
  EXPECT_EQ(CommErrorRateText(CommStatistics{}), "0.00 %");
  EXPECT_EQ(LocalComPortText(CommStatistics{}), "");
  EXPECT_EQ(TargetComPortText(Unit()), "ComA (1-0000302A-0000-00)");
  EXPECT_EQ(TargetComPortText(Unit(kUnitFlagComB)), "ComB (1-0000302A-0000-00)");
}

TEST_F(TargetDiagTextsTest, RatesWaitFiveWholeSeconds) {
  CommRateMeter meter;
  CommStatistics stats;
  // The first update has nothing to compare with. It records the counters and the time and returns
  // empty texts, not a missing result.
  std::optional<CommRateMeter::Rates> rates = meter.Update(stats, 10'000);
  ASSERT_TRUE(rates);
  EXPECT_EQ(rates->messagesPerSecond, "");
  stats.framesSent = 55;
  stats.bytesSent = 1000;
  stats.bytesReceived = 2000;
  EXPECT_FALSE(meter.Update(stats, 14'999)) << "4.999 s is four whole seconds";
  // 5.9 s counts as five whole seconds: 55 frames / 5 = 11.00, and 3000 bytes sent and received /
  // 5 = 600.
  rates = meter.Update(stats, 15'900);
  ASSERT_TRUE(rates);
  EXPECT_EQ(rates->messagesPerSecond, "11.00");
  EXPECT_EQ(rates->bytesPerSecond, "600");
  EXPECT_FALSE(meter.Update(stats, 16'000));
  // The clock has not moved since the refused update, so only the reset makes the next one answer,
  // again with empty texts.
  meter.Reset();
  rates = meter.Update(stats, 16'000);
  ASSERT_TRUE(rates);
  EXPECT_EQ(rates->bytesPerSecond, "") << "reset starts again";
}

TEST_F(TargetDiagTextsTest, ExtraDataFields) {
  std::array<std::uint8_t, 24> block{};
  platform::WriteLe16(block, 0, static_cast<std::uint16_t>(-12));
  platform::WriteLe32(block, 4, 77);
  platform::WriteLeFloat(block, 8, 1.25f);
  const ExtraDataFields fields = MakeExtraDataFields(2007u << 16 | 801u, block);
  EXPECT_EQ(fields.adOffset, "-12");
  // 1.25 lies exactly halfway between two values of one decimal and is shown as 1.2.
  EXPECT_EQ(fields.index, "1.2 (77)");
  // The first argument holds the year in its upper half and month and day in its lower half. 800
  // is just below the 801 that worked above, so the fields are not offered.
  EXPECT_EQ(MakeExtraDataFields(2007u << 16 | 800u, block).adOffset, "N/A");
  // The date is late enough here, but the block is one byte short of 24.
  EXPECT_EQ(MakeExtraDataFields(2008u << 16, std::span(block).first(23)).index, "N/A");
}

}  // namespace
