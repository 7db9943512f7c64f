// The instrument's file memory: which writes it takes, how FLASH fills up and empties, what
// temporary files do, and the memory classes and identification record behind them.
#include "sim/file_store.h"
#include "platform/byte_codec.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/unit_info.h"

namespace sim {
namespace {

// Builds a valid version 1 record whose payload is a single repeated byte. Tests pass different
// fill values to tell one copy of a file from another.
RecordBytes Record(int id, std::size_t payloadBytes, std::uint8_t fill = 0x11,
                   Persistence persistence = Persistence::kPermanent) {
  return BuildFileRecord(id, 1, std::vector<std::uint8_t>(payloadBytes, fill), persistence);
}

// Default layout: RAM 0-3, EEPROM 4 and 5, FLASH from 6 on; 16384 words of flash.
MemoryLayout DefaultLayout() { return LayoutOf(UnitInfoConfig{}); }

TEST(FileRecordTest, BuildsTheWireLayout) {
  const std::uint8_t payload[] = {1, 2, 3};  // odd: padded to two words
  const RecordBytes r = BuildFileRecord(15, 2, payload, Persistence::kTemporary);
  // Eight bytes of header, four of padded payload and two of check word. The fixed part is
  // therefore 10 bytes, or 5 words, which the flash counts in the tests below rely on.
  ASSERT_EQ(r.size(), 14u);
  EXPECT_EQ(platform::ReadLe16(r, 0), 0x5444);
  EXPECT_EQ(platform::ReadLe16(r, 2), 0x8F02);  // version 2 | id 15 << 8 | temporary
  EXPECT_EQ(platform::ReadLe16(r, 4), 2);
  EXPECT_EQ(platform::ReadLe16(r, 6), 0x5444);
  // The padding byte comes back with the payload: the record stores its length in words, so the
  // original odd length is lost.
  EXPECT_THAT(RecordPayload(r), ::testing::ElementsAre(1, 2, 3, 0));
  EXPECT_TRUE(IsIntactFileRecord(r));
  EXPECT_EQ(RecordFileId(r), 15);
}

TEST(FileStoreTest, WritesAreCheckedBeforeTheyAreStored) {
  RecordBytes badCrc = Record(9, 8);
  // Byte 9 is the second payload byte, as the payload starts at offset 8. It goes from 0x11 to
  // 0x10 while the stored check word stays as it was.
  badCrc[9] ^= 1;
  RecordBytes lengthTooLong = Record(9, 8);
  platform::WriteLe16(lengthTooLong, 4, 5);  // claims a word more than it holds
  RecordBytes secondMagic = Record(9, 8);
  platform::WriteLe16(secondMagic, 6, 0x5445);
  struct Case {
    const char* name;
    int id;
    RecordBytes record;
    WriteOutcome outcome;
  };
  // The refusals fall into three groups: damaged records, ids that do not fit, and memory that
  // takes no writes. The record of file 10 is intact but is offered as file 9; id 20 is the first
  // past the valid 0 to 19; file 0 has a good record but lives in RAM.
  const Case cases[] = {
      {"FLASH file", 9, Record(9, 256), WriteOutcome::Stored},
      {"EEPROM file", 4, Record(4, 40), WriteOutcome::Stored},
      {"empty payload", 12, Record(12, 0), WriteOutcome::Stored},
      {"bad CRC", 9, badCrc, WriteOutcome::BadRecord},
      {"length word beyond the bytes", 9, lengthTooLong, WriteOutcome::BadRecord},
      {"second magic wrong", 9, secondMagic, WriteOutcome::BadRecord},
      {"truncated header", 9, RecordBytes{0x44, 0x54, 0x00}, WriteOutcome::BadRecord},
      {"record of another file", 9, Record(10, 8), WriteOutcome::BadFileId},
      {"file id 20", 20, Record(20, 8), WriteOutcome::BadFileId},
      {"RAM file", 0, Record(0, 48), WriteOutcome::NotWritable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, so that a refused write can be checked against an empty store
    // with no flash used.
    FileStore store(DefaultLayout());
    EXPECT_EQ(store.Write(c.id, c.record), c.outcome);
    const RecordBytes* held = store.Find(c.id);
    if (c.outcome == WriteOutcome::Stored) {
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(*held, c.record);
    } else {
      // Find is also asked for id 20 here, so it has to answer null for an id out of range.
      EXPECT_EQ(held, nullptr);
      EXPECT_EQ(store.UsedFlashWords(), 0);
    }
  }
}

TEST(FileStoreTest, FlashFillsWithEveryWriteUntilErased) {
  FileStore store(DefaultLayout());
  // Install places a file directly and also takes RAM files, which Write refuses.
  store.Install(4, Record(4, 40));  // EEPROM
  store.Install(1, Record(1, 60));  // RAM
  ASSERT_EQ(store.Write(9, Record(9, 256)), WriteOutcome::Stored);
  // The 256 payload bytes are 128 words, plus 5 for header and check word. The EEPROM and RAM
  // files installed above add nothing.
  EXPECT_EQ(store.UsedFlashWords(), 128 + 5);
  // A rewrite takes new flash: the old copy stays until the erase.
  ASSERT_EQ(store.Write(9, Record(9, 256, 0x22)), WriteOutcome::Stored);
  EXPECT_EQ(store.UsedFlashWords(), 2 * (128 + 5));
  ASSERT_EQ(store.Write(4, Record(4, 40, 0x33)), WriteOutcome::Stored);  // EEPROM takes none
  EXPECT_EQ(store.UsedFlashWords(), 2 * (128 + 5));

  store.EraseFlash();
  EXPECT_EQ(store.UsedFlashWords(), 0);
  EXPECT_EQ(store.Find(9), nullptr);
  ASSERT_NE(store.Find(4), nullptr);  // EEPROM and RAM files survive the erase
  // The erase leaves the rewritten EEPROM copy (0x33), not the one first installed (0x11).
  EXPECT_EQ(RecordPayload(*store.Find(4))[0], 0x33);
  EXPECT_NE(store.Find(1), nullptr);
}

TEST(FileStoreTest, AFullFlashRefusesUntilErased) {
  MemoryLayout layout = DefaultLayout();
  // Chosen to miss by one word: two records of 133 words leave 298 - 266 = 32, and a 56-byte
  // payload needs 28 + 5 = 33.
  layout.flashSizeWords = 298;
  FileStore store(layout);
  ASSERT_EQ(store.Write(9, Record(9, 256)), WriteOutcome::Stored);   // 133 words
  ASSERT_EQ(store.Write(9, Record(9, 256)), WriteOutcome::Stored);   // 266 words
  EXPECT_EQ(store.Write(10, Record(10, 56)), WriteOutcome::NoRoom);  // 33 more do not fit
  // The refused write has taken no flash. After the erase the same record fits.
  EXPECT_EQ(store.FreeFlashWords(), 32);
  store.EraseFlash();
  EXPECT_EQ(store.Write(10, Record(10, 56)), WriteOutcome::Stored);
}

TEST(FileStoreTest, TemporaryCopiesShowUntilARestartDropsThem) {
  FileStore store(DefaultLayout());
  const RecordBytes permanent = Record(15, 38, 0x01);
  ASSERT_EQ(store.Write(15, permanent), WriteOutcome::Stored);
  // Noted after the permanent write, so that any flash taken by the temporary copies would show as
  // a difference.
  const std::uint16_t used = store.UsedFlashWords();
  const RecordBytes temporary = Record(15, 38, 0x02, Persistence::kTemporary);
  ASSERT_EQ(store.Write(15, temporary), WriteOutcome::Stored);
  ASSERT_EQ(store.Write(14, Record(14, 8, 0x03, Persistence::kTemporary)), WriteOutcome::Stored);
  EXPECT_EQ(store.UsedFlashWords(), used);  // temporary copies live in RAM
  EXPECT_EQ(*store.Find(15), temporary);
  EXPECT_TRUE(store.HasTemporary(15));

  store.DropTemporaries();
  EXPECT_EQ(*store.Find(15), permanent);
  // File 14 had no permanent copy underneath, so dropping the temporary one leaves no file at all,
  // whereas file 15 falls back to its permanent record.
  EXPECT_EQ(store.Find(14), nullptr);

  // A permanent write replaces a temporary copy for good.
  ASSERT_EQ(store.Write(15, temporary), WriteOutcome::Stored);
  const RecordBytes newer = Record(15, 38, 0x04);
  ASSERT_EQ(store.Write(15, newer), WriteOutcome::Stored);
  store.DropTemporaries();
  // The latest permanent record is the one found, although the older one was also written to flash
  // and never erased.
  EXPECT_EQ(*store.Find(15), newer);
}

TEST(FileStoreTest, DirectoryHoldsOneEntryPerFileId) {
  FileStore store(DefaultLayout());
  const RecordBytes r6 = Record(6, 160);
  store.Install(6, r6);
  ASSERT_EQ(store.Write(9, Record(9, 4, 0x55, Persistence::kTemporary)), WriteOutcome::Stored);
  const std::vector<std::uint8_t> dir = store.Directory();
  // Ids 0 to 19 have 8 bytes each, so the entry of file n starts at n * 8. Its four words are the
  // magic, the id and version word, the payload length in words and the record's check word.
  ASSERT_EQ(dir.size(), 20u * 8);
  EXPECT_EQ(platform::ReadLe16(dir, 6 * 8 + 0), 0x5444);
  // Id 6 in the high byte, version 1 in the low byte. The length below is 160 bytes / 2 = 80
  // words.
  EXPECT_EQ(platform::ReadLe16(dir, 6 * 8 + 2), 0x0601);
  EXPECT_EQ(platform::ReadLe16(dir, 6 * 8 + 4), 80);
  EXPECT_EQ(platform::ReadLe16(dir, 6 * 8 + 6), RecordCheckWord(r6));
  EXPECT_EQ(platform::ReadLe16(dir, 9 * 8 + 2), 0x8901);  // temporary bit shown
  // The first id, one in the middle and the last: an id without a file keeps its place, filled
  // with 0xFF, so that later entries do not move.
  for (int absent : {0, 2, 19})
    EXPECT_THAT(std::span(dir).subspan(absent * 8, 8), ::testing::Each(0xFF)) << absent;
}

TEST(UnitInfoTest, MemoryClassesFollowTheFirmwareYearRule) {
  struct Case {
    const char* name;
    std::uint16_t year;
    std::uint32_t mask;
    std::uint16_t eeprom, flash;
    std::vector<MemoryClass> expected;  // ids 0..19
  };
  using M = MemoryClass;
  // In both cases ids 0 to 3 are RAM. In 2005 the counts share out the ids that follow: 3 EEPROM
  // files are 4 to 6, 10 FLASH files are 7 to 16, and 17 to 19 get no memory. In 2008 the counts
  // are 0 and the mask decides: 0x70 sets bits 4, 5 and 6 for EEPROM, and the remaining ids from 4
  // up are FLASH.
  const Case cases[] = {
      {"2005: counts", 2005, 0, 3, 10, {M::Ram,    M::Ram,    M::Ram,   M::Ram,   M::Eeprom,
                                        M::Eeprom, M::Eeprom, M::Flash, M::Flash, M::Flash,
                                        M::Flash,  M::Flash,  M::Flash, M::Flash, M::Flash,
                                        M::Flash,  M::Flash,  M::None,  M::None,  M::None}},
      {"2008: mask", 2008, 0x70, 0, 0, {M::Ram,    M::Ram,    M::Ram,   M::Ram,   M::Eeprom,
                                        M::Eeprom, M::Eeprom, M::Flash, M::Flash, M::Flash,
                                        M::Flash,  M::Flash,  M::Flash, M::Flash, M::Flash,
                                        M::Flash,  M::Flash,  M::Flash, M::Flash, M::Flash}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitInfoConfig unit;
    unit.firmwareYear = c.year;
    unit.eepromMask = c.mask;
    unit.eepromFileCount = c.eeprom;
    unit.flashFileCount = c.flash;
    const MemoryLayout layout = LayoutOf(unit);
    EXPECT_EQ(std::vector<MemoryClass>(layout.classes.begin(), layout.classes.end()), c.expected);
    // Id 31 is the last that the 32-bit mask can describe. Under the mask rule it is FLASH because
    // its bit is clear; under the count rule it lies past the 4 + 3 + 10 = 17 files covered. Id 32
    // has no bit, so it has no memory in either year.
    EXPECT_EQ(MemoryClassOf(unit, 31), c.year >= 2006 ? M::Flash : M::None);
    EXPECT_EQ(MemoryClassOf(unit, 32), M::None);
  }
}

TEST(UnitInfoTest, EncodesBothRecordForms) {
  UnitInfoConfig unit;
  unit.SetSerialNumber(0xCAFE0042);
  unit.flags = kUnitFlagComB;
  // The second argument is passed straight into the record and reappears at offset 44 in this
  // form.
  const std::vector<std::uint8_t> current = EncodeUnitInfo(unit, 1234);
  ASSERT_EQ(current.size(), 52u);
  EXPECT_EQ(std::memcmp(current.data(), "QRNE", 4), 0);
  EXPECT_EQ(platform::ReadLe16(current, 4), 11);
  EXPECT_EQ(platform::ReadLe16(current, 8), 2);
  EXPECT_EQ(platform::ReadLe16(current, 12), 2010);
  EXPECT_EQ(platform::ReadLe16(current, 14), 401);
  EXPECT_EQ(current[16], 0x2A);
  // The serial number starts at an odd offset, so it has to be read byte by byte and not through
  // an aligned 32-bit pointer.
  EXPECT_EQ(platform::ReadLe32(current, 17), 0xCAFE0042u);
  EXPECT_EQ(platform::ReadLe16(current, 38), 4);
  EXPECT_EQ(platform::ReadLe16(current, 40), 0x30);  // EEPROM mask bits 4 and 5
  EXPECT_EQ(platform::ReadLe16(current, 44), 1234);
  EXPECT_EQ(platform::ReadLe16(current, 46), 16384);
  EXPECT_EQ(platform::ReadLe16(current, 48), kUnitFlagComB);

  // The same unit in the older form: 48 bytes instead of 52, another tag, and 10 instead of 11 in
  // the word at offset 4. Readers must tell the forms apart before using offset 44, which holds
  // the passed number in one and the flags in the other.
  unit.form = UnitInfoForm::Old48Orun;
  const std::vector<std::uint8_t> old = EncodeUnitInfo(unit, 1234);
  ASSERT_EQ(old.size(), 48u);
  EXPECT_EQ(std::memcmp(old.data(), "ORUN", 4), 0);
  EXPECT_EQ(platform::ReadLe16(old, 4), 10);
  EXPECT_EQ(platform::ReadLe16(old, 44),
            kUnitFlagComB);  // the older record carries the flags at 44
}

}  // namespace
}  // namespace sim
