/*
 * Builds record blocks by hand and through the record functions, then checks that validating,
 * copying, sealing and flagging them agree on what a sound block is. Block() lays out header,
 * payload and check word with a separately written CRC, and the parameterised cases damage such
 * blocks, calling Reseal() where the check word must not be the reason for a refusal. Later tests
 * take records from CreateFileRecord, which stay invalid until they are sealed. The last ones
 * check the file id names and versions and how unit information sorts ids into RAM, EEPROM and
 * flash.
 */
#include "comm/flash_file_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "comm/unit_info.h"
#include "support/unit_info_bytes.h"

namespace {

// Bit-by-bit Modbus CRC, independent of the table-driven one under test.
std::uint16_t ReferenceCrc(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  // Starting at all ones makes leading zero bytes count; from a zero start they would leave the
  // register unchanged.
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    // The register shifts right, so the low bit decides whether the polynomial is mixed in: 0x0001
    // becomes 0x0000 and then 0xA001, while 0x0002 simply becomes 0x0001.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// Stores the low byte first, so 0x5444 becomes 0x44, 0x54. The vector must already hold at + 2
// bytes, because nothing grows here.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A record block built by hand: header words, payload bytes 0, 1, 2..., check word.
std::vector<std::uint8_t> Block(std::uint16_t lengthWords, std::uint16_t descriptor = 0x0A01) {
  // Eight header bytes and two check bytes surround the payload, so Block(3) has 10 + 6 = 16
  // bytes.
  std::vector<std::uint8_t> b(10 + 2u * lengthWords);
  Put16(b, 0, 0x5444);
  Put16(b, 2, descriptor);
  Put16(b, 4, lengthWords);
  Put16(b, 6, 0x5444);
  // Stops two bytes short of the end to leave room for the check word. With no payload the bound
  // is 8 and the loop does not run; in long payloads the values start again at 0 after 255.
  for (std::size_t i = 8; i < b.size() - 2; ++i) b[i] = static_cast<std::uint8_t>(i - 8);
  // Has to come last, because the check word covers the header as well as the payload.
  Put16(b, b.size() - 2, ReferenceCrc(b, b.size() - 2));
  return b;
}

// Renews the check word after a test has changed a byte, so that the changed field alone can make
// the block invalid. It takes the last two bytes of the vector as the check word and does not look
// at the length word.
void Reseal(std::vector<std::uint8_t>& b) { Put16(b, b.size() - 2, ReferenceCrc(b, b.size() - 2)); }

// The bytes come from a function, so a block is built when its test runs and not when the cases
// are registered. The name becomes part of the test name and must therefore be unique and made of
// letters and digits.
struct CodecCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> bytes;
  bool valid;
};

class RecordCodec : public testing::TestWithParam<CodecCase> {};

TEST_P(RecordCodec, ValidityOfBytesAsTheyCome) {
  const auto bytes = GetParam().bytes();
  const bool valid = GetParam().valid;
  EXPECT_EQ(IsValidFileBlock(bytes), valid);

  // The constructor takes the bytes unchecked, which lets damaged blocks reach IsValidFileRecord
  // and CopyFileRecord below.
  const FlashFileRecord asReceived(bytes);
  EXPECT_EQ(IsValidFileRecord(&asReceived), valid);

  const FlashFileRecordPtr record = FileRecordFromBytes(bytes);
  // A fatal assertion, because the checks below dereference the record.
  ASSERT_EQ(record != nullptr, valid);
  if (valid) {
    // The copy is the record block alone, byte for byte.
    ASSERT_EQ(record->BufferSize(), FileRecordSize(record.get()));
    // Compares the size of the copy and not of the source: with three trailing bytes the source
    // has 17 bytes and the copy 14.
    EXPECT_EQ(0, std::memcmp(record->Data(), bytes.data(), record->BufferSize()));
    EXPECT_EQ(FileRecordCheckWord(record.get()),
              ReferenceCrc(bytes, FileRecordSize(record.get()) - 2));
  }
  EXPECT_EQ(CopyFileRecord(&asReceived) != nullptr, valid);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RecordCodec,
    testing::Values(CodecCase{"Empty", [] { return Block(0); }, true},
                    CodecCase{"ThreeWords", [] { return Block(3); }, true},
                    CodecCase{"Largest4096", [] { return Block(4096); }, true},
                    CodecCase{"Length4097EvenWithGoodCrc", [] { return Block(4097); }, false},
                    CodecCase{"TrailingBytesIgnored",
                              [] {
                                // The length word still says two words, so the record ends after
                                // 14 bytes and its check word stays correct without resealing.
                                auto b = Block(2);
                                b.insert(b.end(), {0xAA, 0xBB, 0xCC});
                                return b;
                              },
                              true},
                    CodecCase{"BadFirstMagic",
                              [] {
                                auto b = Block(2);
                                // The first word now reads 0x5445. Resealing makes the check word
                                // fit again, leaving the magic as the sole reason to refuse the
                                // block.
                                b[0] = 0x45;
                                Reseal(b);
                                return b;
                              },
                              false},
                    CodecCase{"BadSecondMagic",
                              [] {
                                auto b = Block(2);
                                b[7] = 0x00;
                                Reseal(b);
                                return b;
                              },
                              false},
                    CodecCase{"BadCheckWord",
                              [] {
                                auto b = Block(2);
                                // Not resealed, so the stored check word differs by one bit from
                                // the computed one.
                                b.back() ^= 0x01;
                                return b;
                              },
                              false},
                    CodecCase{"PayloadByteChanged",
                              [] {
                                auto b = Block(2);
                                // Changes the second payload byte from 0x01 to 0x81 under the old
                                // check word; a CRC detects any single changed bit.
                                b[9] ^= 0x80;
                                return b;
                              },
                              false},
                    CodecCase{"TruncatedByOneByte",
                              [] {
                                auto b = Block(8);
                                // The header promises 10 + 16 = 26 bytes and 25 are left, so half
                                // of the check word is gone.
                                b.pop_back();
                                return b;
                              },
                              false},
                    CodecCase{"LengthClaimsMoreThanHeld",
                              [] {
                                auto b = Block(4);
                                // 4096 words is still an allowed length, so the refusal must come
                                // from comparing the claimed 8202 bytes with the 18 held. Looking
                                // for the check word before that comparison would read past the
                                // buffer.
                                Put16(b, 4, 4096);
                                return b;
                              },
                              false},
                    CodecCase{"HeaderOnly",
                              [] {
                                auto b = Block(0);
                                // The length word of zero is truthful, but even an empty record
                                // needs ten bytes because of its check word.
                                b.resize(8);
                                return b;
                              },
                              false},
                    CodecCase{"ShorterThanHeader",
                              [] {
                                // Begins with a correct magic word but ends inside the descriptor,
                                // so the size has to be tested before the length word is read.
                                return std::vector<std::uint8_t>{0x44, 0x54, 0x01};
                              },
                              false},
                    CodecCase{"NoBytes", [] { return std::vector<std::uint8_t>{}; }, false}),
    [](const testing::TestParamInfo<CodecCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST(FlashFileRecord, CreatedRecordHasTheLittleEndianLayout) {
  const FlashFileRecordPtr record = CreateFileRecord(5, 22, 1);
  ASSERT_EQ(record->BufferSize(), 32u);
  const std::vector<std::uint8_t> header(record->Data(), record->Data() + 8);
  // Id 5 is the high byte and version 1 the low byte of descriptor 0x0501; 22 payload bytes are 11
  // words, 0x0B. With header and check word that makes the 32 bytes asserted above.
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0x44, 0x54, 0x01, 0x05, 0x0B, 0x00, 0x44, 0x54}));
  EXPECT_FALSE(IsValidFileRecord(record.get())) << "not sealed yet";

  std::uint8_t* payload = FileRecordPayload(record.get());
  ASSERT_NE(payload, nullptr);
  // The payload is filled before sealing, since a later write would leave the check word stale.
  for (int i = 0; i < 22; ++i) payload[i] = static_cast<std::uint8_t>(0xF0 + i);
  SealFileRecord(record.get());
  ASSERT_TRUE(IsValidFileRecord(record.get()));

  const std::vector<std::uint8_t> bytes(record->Data(), record->Data() + 32);
  const std::uint16_t crc = ReferenceCrc(bytes, 30);
  EXPECT_EQ(bytes[30], crc & 0xFF) << "check word low byte first";
  EXPECT_EQ(bytes[31], crc >> 8);
  EXPECT_EQ(FileRecordCheckWord(record.get()), crc);
  EXPECT_EQ(record->FileId(), 5);
  EXPECT_EQ(record->Version(), 1);
  EXPECT_FALSE(record->IsTemporary());
  EXPECT_EQ(FileRecordSize(record.get()), 32u);
  EXPECT_EQ(FileRecordPayloadBytes(record.get()), 22u);
}

TEST(FlashFileRecord, EmptyPayloadAndOddSizes) {
  const FlashFileRecordPtr empty = CreateFileRecord(0, 0, 0);
  SealFileRecord(empty.get());
  EXPECT_EQ(FileRecordSize(empty.get()), 10u);
  // An empty record gives no payload pointer, so callers must test it before writing; the bytes
  // after the header are already the check word.
  EXPECT_EQ(FileRecordPayload(empty.get()), nullptr);
  EXPECT_TRUE(IsValidFileRecord(empty.get()));

  // An odd size is rounded up to whole words, so copying that many bytes stays inside.
  const FlashFileRecordPtr odd = CreateFileRecord(3, 7, 1);
  EXPECT_EQ(FileRecordPayloadBytes(odd.get()), 8u);

  // The three limits come from the layout: the top descriptor bit is the temporary flag, which
  // leaves 0 to 127 for the id, the version has one byte, and the payload ends at 4096 words, or
  // 8192 bytes.
  EXPECT_THROW(CreateFileRecord(128, 2, 1), std::invalid_argument);
  EXPECT_THROW(CreateFileRecord(1, 2, 256), std::invalid_argument);
  EXPECT_THROW(CreateFileRecord(1, 8194, 1), std::invalid_argument);
  EXPECT_NO_THROW(CreateFileRecord(127, 8192, 255));

  EXPECT_FALSE(IsValidFileRecord(static_cast<const FlashFileRecord*>(nullptr)));
  EXPECT_EQ(FileRecordPayload(static_cast<const FlashFileRecord*>(nullptr)), nullptr);
  EXPECT_EQ(CopyFileRecord(static_cast<const FlashFileRecord*>(nullptr)), nullptr);
}

TEST(FlashFileRecord, SealingLooksAtTheFirstMagicAndTheLengthOnly) {
  // A wrong second magic keeps the record invalid, but sealing still updates the check word.
  auto bytes = Block(3);
  bytes[6] = 0x00;
  FlashFileRecord secondMagic(bytes);
  SealFileRecord(&secondMagic);
  // The vector still ends in the check word of the unspoiled block, so a match here shows that
  // sealing computed a new one over the changed header.
  EXPECT_EQ(FileRecordCheckWord(&secondMagic), ReferenceCrc(bytes, bytes.size() - 2));
  EXPECT_FALSE(IsValidFileRecord(&secondMagic));

  // A wrong first magic, an oversize or an untruthful length: the block stays as it is.
  for (auto spoil : std::vector<std::function<void(std::vector<std::uint8_t>&)>>{
           [](auto& b) { b[1] = 0x00; }, [](auto& b) { Put16(b, 4, 4097); },
           [](auto& b) { Put16(b, 4, 200); }}) {
    auto spoiled = Block(3);
    spoil(spoiled);
    FlashFileRecord record(spoiled);
    SealFileRecord(&record);
    // Setting the flag must also do nothing when the block cannot be sealed. A length of 200
    // words, for example, would put the check word at byte 408 of a 16-byte block.
    SetFileRecordTemporary(&record, true);
    EXPECT_EQ(std::vector<std::uint8_t>(record.Data(), record.Data() + record.BufferSize()),
              spoiled);
  }
}

TEST(FlashFileRecord, TemporaryFlagIsPartOfTheContents) {
  const FlashFileRecordPtr record = FileRecordFromBytes(Block(4, 0x1302));
  ASSERT_TRUE(record);
  const FlashFileRecordPtr twin = CopyFileRecord(record.get());
  // This call renews the check word itself, so the twin is valid right away without
  // SealFileRecord.
  SetFileRecordTemporary(twin.get(), true);

  EXPECT_TRUE(IsValidFileRecord(twin.get()));
  EXPECT_TRUE(twin->IsTemporary());
  // 0x1302 with the top bit set is 0x9302. The id must leave that bit out: 0x93 without it is
  // 0x13, which is 19.
  EXPECT_EQ(twin->Descriptor(), 0x9302);
  EXPECT_EQ(twin->FileId(), 19);
  EXPECT_EQ(twin->Version(), 2);
  EXPECT_NE(FileRecordCheckWord(twin.get()), FileRecordCheckWord(record.get()));
  EXPECT_FALSE(record->IsTemporary()) << "the copy is a separate block";

  SetFileRecordTemporary(twin.get(), false);
  // Clearing the flag brings back the same contents and with them the same check word.
  EXPECT_EQ(FileRecordCheckWord(twin.get()), FileRecordCheckWord(record.get()));
}

// Unassigned ids, the first id past the table and a negative id all give the placeholder name and
// version 0, so a lookup needs no range check beforehand.
TEST(FileIdTable, NamesAndVersionsOfEveryId) {
  struct Entry {
    int id;
    const char* name;
    int version;
  };
  const Entry table[] = {
      {0, "RunTimeData", 1},
      {1, "AuxData", 1},
      {2, "?????", 0},
      {3, "Mfc. Test Data", 1},
      {4, "SysAuxConfig", 2},
      {5, "SysAuxParam", 1},
      {6, "SysConfig", 1},
      {7, "SysOutput", 1},
      {8, "?????", 0},
      {9, "UserData1", 1},
      {10, "SysParam", 1},
      {11, "LinearTable", 1},
      {12, "TransmitWaveform", 1},
      {13, "RxRefWaveform", 1},
      {14, "?????", 0},
      {15, "CalcData", 2},
      {16, "?????", 0},
      {17, "?????", 0},
      {18, "KavixCfg", 1},
      {19, "HrdwrCfg", 2},
      {20, "?????", 0},
      {-1, "?????", 0},
  };
  for (const Entry& e : table) {
    EXPECT_EQ(FileIdName(e.id), e.name) << "file id " << e.id;
    EXPECT_EQ(FileIdVersion(e.id), e.version) << "file id " << e.id;
  }
}

// Sets the bits from first to last inclusive, bit n standing for file id n: Bits(4, 6) is 0x70.
// The last id may be at most 31.
std::uint32_t Bits(int first, int last) {
  std::uint32_t set = 0;
  for (int i = first; i <= last; ++i) set |= 1u << i;
  return set;
}

TEST(FileIdSets, MemoryClassesFromTheUnitInformation) {
  struct Case {
    const char* name;
    UnitInfoFields fields;
    FileIdSetMasks expected;
  };
  // RAM ids start at 0. Before 2006 the EEPROM word is a count: 4 RAM, 3 EEPROM and 10 flash files
  // give ids 0 to 3, 4 to 6 and 7 to 16. From 2006 it is a mask, and whatever is neither RAM nor
  // EEPROM is flash up to id 31. The expected masks are listed as RAM, flash, EEPROM.
  const Case cases[] = {
      {"CountsBefore2006",
       {.year = 2005, .ramCount = 4, .eepromWord = 3, .flashCount = 10},
       {Bits(0, 3), Bits(7, 16), Bits(4, 6)}},
      {"MaskFrom2006",
       {.year = 2008, .ramCount = 4, .eepromWord = 0x70},
       {Bits(0, 3), Bits(7, 31), Bits(4, 6)}},
      {"MaskBitsBelowRamCountIgnored",
       {.year = 2006, .ramCount = 4, .eepromWord = 0x0F | 0x100},
       {Bits(0, 3), Bits(4, 7) | Bits(9, 31), 0x100}},
      {"CountsCutAtId31",
       {.year = 2005, .ramCount = 30, .eepromWord = 1, .flashCount = 100},
       {Bits(0, 29), 1u << 31, 1u << 30}},
      {"RamCountAbove32",
       {.year = 2008, .ramCount = 40, .eepromWord = 0xFFFFFFFF},
       {0xFFFFFFFF, 0, 0}},
      {"NothingReported", {.year = 2005, .ramCount = 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const FileIdSetMasks sets = FileIdSets(UnitInfo(MakeUnitInfo(c.fields)));
    EXPECT_EQ(sets.ram, c.expected.ram) << c.name;
    EXPECT_EQ(sets.flash, c.expected.flash) << c.name;
    EXPECT_EQ(sets.eeprom, c.expected.eeprom) << c.name;
  }

  // A record cut short counts as zero-filled.
  const auto unitInfo = MakeUnitInfo({.year = 2008, .ramCount = 4, .eepromWord = 0x70});
  // The first 40 bytes include the year and the RAM count but not the EEPROM word. That reads as
  // an empty mask, so ids 4 to 6 move to flash.
  const FileIdSetMasks partial = FileIdSets(std::span(unitInfo).first(40));
  EXPECT_EQ(partial.ram, Bits(0, 3));
  EXPECT_EQ(partial.eeprom, 0u);
  EXPECT_EQ(partial.flash, Bits(4, 31));
}

TEST(FileIdSets, TextOfTheMemoryClass) {
  const FileIdSetMasks sets =
      FileIdSets(MakeUnitInfo({.year = 2008, .ramCount = 4, .eepromWord = 0x70}));
  EXPECT_EQ(FileMemoryClassText(sets, 0), "RAM");
  EXPECT_EQ(FileMemoryClassText(sets, 5), "EEPROM");
  EXPECT_EQ(FileMemoryClassText(sets, 19), "FLASH");
  // Both an id beyond the 32 bits of the masks and an id found in none of them give an empty text.
  EXPECT_EQ(FileMemoryClassText(sets, 32), "");
  EXPECT_EQ(FileMemoryClassText(FileIdSetMasks{}, 3), "");
}

}  // namespace
