/*
 * Checks how DecodeUnitInfo turns raw bytes into a UnitInfo: a 52-byte record of version 11 is
 * kept byte for byte, a 48-byte record of version 10 is converted to that form, and mismatched
 * lengths, tags and versions give no result. Most inputs are made by editing one valid record, so
 * a refused input differs from an accepted one in a known place.
 */
#include "comm/unit_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/unit_info_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Current() {
  auto info = MakeUnitInfo({});
  // Words are stored low byte first, so 0x10 at 48 and 0x81 at 49 read back as the flag word
  // 0x8110.
  Bytes bytes(info.begin(), info.end());
  bytes[48] = 0x10;  // unit flags: connected on ComB
  bytes[49] = 0x81;  // and firmware corrupted, "<NoCalc>"
  return bytes;
}

// The older record: 48 bytes, version 10, flags in the word at 44.
Bytes Old(const char* tag) {
  Bytes bytes = Current();
  // This cuts off the words at 48 and 50, which the decoder then has to supply: the first from the
  // word at 44, the second as zero.
  bytes.resize(48);
  std::memcpy(bytes.data(), tag, 4);
  bytes[4] = 10;
  bytes[44] = 0x34;
  bytes[45] = 0x12;
  return bytes;
}

TEST(UnitInfoTest, CurrentRecordIsTakenAsItStands) {
  const Bytes bytes = Current();
  auto decoded = DecodeUnitInfo(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->fromOldForm);
  const UnitInfo& unit = decoded->info;
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), unit.Bytes().begin()));
  EXPECT_EQ(unit.Tag(), "QRNE");
  EXPECT_EQ(unit.FormatVersion(), 11);
  EXPECT_EQ(unit.DataFileVersion(), 2);
  EXPECT_EQ(unit.FirmwareYear(), 2010);
  EXPECT_EQ(unit.FirmwareMonthDay(), 401);
  // The year is the high half and the month and day the low half: 2010 * 65536 + 401 = 131727761.
  EXPECT_EQ(unit.FirmwareDate(), 2010u * 65536 + 401);
  EXPECT_EQ(unit.RamFileCount(), 4);
  EXPECT_EQ(unit.FlashSizeWords(), 0x4000);
  EXPECT_EQ(unit.Flags(), 0x8110);
  // Identity bytes 16..29 hold their offsets: model 0x10, serial 0x14131211, word 0x1615.
  EXPECT_EQ(unit.SerialNumber(), 0x14131211u);
  EXPECT_EQ(unit.IdentityText(), "10-14131211-1615-17");
}

TEST(UnitInfoTest, OldRecordBecomesTheCurrentForm) {
  for (const char* tag : {"QRNE", "ORUN"}) {
    SCOPED_TRACE(tag);
    const Bytes old = Old(tag);
    auto decoded = DecodeUnitInfo(old);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->fromOldForm);
    const UnitInfo& unit = decoded->info;
    EXPECT_EQ(unit.Tag(), "QRNE");
    EXPECT_EQ(unit.FormatVersion(), 11);
    EXPECT_EQ(unit.Flags(), 0x1234) << "the word at 44 is repeated at 48";
    EXPECT_EQ(unit.FlashUsedWords(), 0x1234);
    EXPECT_EQ(unit.Word(50), 0);
    // The comparison starts at byte 6 because the conversion may rewrite the tag and the version
    // word before it; bytes 6 to 47 must survive unchanged.
    EXPECT_TRUE(std::equal(old.begin() + 6, old.end(), unit.Bytes().begin() + 6));
  }
}

TEST(UnitInfoTest, OtherLengthsTagsAndVersionsAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  auto with = [](Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
  };
  // Growing pads with zero bytes, so the 53-byte case is a valid record with one byte too many.
  auto sized = [](Bytes b, std::size_t n) {
    b.resize(n);
    return b;
  };
  // Length, tag and version are judged together: ORUN passes at 48 bytes but not at 52, and
  // version 11 passes at 52 but not at 48. Byte 5 is the high half of the version word, so setting
  // it to 1 gives 0x010B, which is 267 and not 11.
  const Case cases[] = {
      {"empty", {}},
      {"tag only", sized(Current(), 4)},
      {"51 bytes", sized(Current(), 51)},
      {"53 bytes", sized(Current(), 53)},
      {"49 bytes of the old form", sized(Old("QRNE"), 49)},
      {"47 bytes of the old form", sized(Old("QRNE"), 47)},
      {"52 bytes tagged ORUN",
       [&] {
         Bytes b = Current();
         std::memcpy(b.data(), "ORUN", 4);
         return b;
       }()},
      {"52 bytes of version 10", with(Current(), 4, 10)},
      {"48 bytes of version 11", with(Old("QRNE"), 4, 11)},
      {"version in the high byte", with(Current(), 5, 1)},
      {"wrong tag", with(Current(), 0, 'X')},
      {"old form with wrong tag", with(Old("ORUN"), 3, 'M')},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeUnitInfo(c.bytes)) << c.what;
}

TEST(UnitInfoTest, SameUnitMeansSameIdentityAndFirmware) {
  const UnitInfo base(Current());
  auto changed = [&](std::size_t at) {
    Bytes b = Current();
    // Flipping a bit changes the byte whatever it holds; storing a fixed value might leave it the
    // same.
    b[at] ^= 0x01;
    return UnitInfo(b);
  };
  EXPECT_TRUE(base.IsSameUnit(changed(8))) << "the data-file version is not the identity";
  EXPECT_TRUE(base.IsSameUnit(changed(48))) << "nor are the flags";
  // 16 and 29 are the two ends of the identity bytes, so a comparison that stops short at either
  // end fails here.
  for (std::size_t at : {12u, 14u, 16u, 29u}) EXPECT_FALSE(base.IsSameUnit(changed(at))) << at;
  EXPECT_FALSE(UnitInfo::BeforeFirstIdentification().IsSameUnit(base));
  EXPECT_EQ(UnitInfo::BeforeFirstIdentification().IdentityText(), "FF-FFFFFFFF-FFFF-FF");
}

}  // namespace
