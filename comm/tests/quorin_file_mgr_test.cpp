/*
 * Exercises the file manager, which keeps flash file records in numbered slots, and its conversion
 * between the two layouts of file 4. Helpers build byte patterns and valid records; the tests put
 * them in through WriteFile, StoreRecord or SetRecord and inspect the slots, often holding an
 * earlier record pointer to see that it stays unchanged. A generation-1 manager carries a
 * generation-2 peer, so one write can be checked in both layouts. Two tests install handlers that
 * capture locals and must be replaced before the test returns. The last test runs a storing thread
 * against a reader.
 */
#include "comm/quorin_file_mgr.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "comm/hresult_error.h"
#include "support/unit_info_bytes.h"
#include "toolkit/id_exception.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The low byte comes first, so bytes 0x34 0x12 read as 0x1234. There is no range check: at + 1
// must lie inside the buffer.
std::uint16_t Get16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Values count up from start and wrap at 256: Pattern(60, 1) holds 1 to 60. Two patterns with
// different starts differ at each position, so stale contents cannot pass for new ones.
Bytes Pattern(std::size_t size, std::uint8_t start) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(start + i);
  return b;
}

FlashFileRecordPtr Record(int fileId, int version, const Bytes& payload,
                          Persistence persistence = Persistence::kPermanent) {
  FlashFileRecordPtr record = CreateFileRecord(fileId, payload.size(), version);
  // An empty vector may return a null data(), which memcpy must not be given even for zero bytes.
  if (!payload.empty())
    std::memcpy(FileRecordPayload(record.get()), payload.data(), payload.size());
  // This comes after the payload copy. No SealFileRecord call follows, yet the tests expect
  // StoreRecord, which refuses invalid records, to take the result, so the payload must not change
  // after this line.
  SetFileRecordTemporary(record.get(), persistence == Persistence::kTemporary);
  return record;
}

Bytes PayloadOf(const FlashFileRecordPtr& record) {
  const std::uint8_t* p = FileRecordPayload(record.get());
  return p ? Bytes(p, p + FileRecordPayloadBytes(record.get())) : Bytes{};
}

// Firmware before 2005.1215: a generation-1 instrument.
QuorinFileMgrPtr Generation1(std::uint16_t year = 2005) {
  // The unit information says generation 2, but a date of 2005.1200 lies before the limit and
  // makes the manager generation 1 all the same. Passing 2004 gives a still older unit, which
  // refuses writes.
  return CQuorinFileMgr::CreateFileMgr(
      MakeUnitInfo({.generation = 2, .year = year, .monthDay = 1200}));
}

// A generation-1 file 4 (60 bytes) with recognisable fields, and what it converts to.
struct AuxConfigFixture {
  // Byte i starts as i + 1, so a byte copied from a wrong offset shows up in the comparisons.
  Bytes v1 = Pattern(60, 1);
  AuxConfigFixture() {
    Put16(v1, 40, 0x00FF);  // bits 0 and 7 are not carried; bits 1-6 are
    Put16(v1, 42, 0x1234);
    Put16(v1, 44, 3000);
  }
  // Bytes 0 to 6 and 8 to 27 keep their offsets, while 48 to 55 move down to 28 to 35. The last
  // four bytes have no source in version 1 and stay 0.
  Bytes ExpectedV2() const {
    Bytes v2(40, 0);
    std::memcpy(v2.data(), v1.data(), 7);  // byte 7 stays 0
    std::memcpy(v2.data() + 8, v1.data() + 8, 20);
    std::memcpy(v2.data() + 28, v1.data() + 48, 4);
    std::memcpy(v2.data() + 32, v1.data() + 52, 4);
    return v2;
  }
  // The words at 40, 42 and 44 of version 1 are the ones that leave file 4 for file 19, where they
  // land at 12, 14 and 16. The remaining bytes are 0.
  Bytes ExpectedHardware() const {
    Bytes hw(46, 0);
    // Bits 1 to 6 move down by one: 0x00FF & 0x7E is 0x7E, and shifted right once that is 0x3F.
    Put16(hw, 12, 0x3F);
    Put16(hw, 14, 0x1234);
    // The period is turned into a reciprocal: 16777216 / 3000 is 5592.4, cut to 5592.
    Put16(hw, 16, 5592);
    return hw;
  }
};

TEST(FileMgrGeneration, FromTheUnitInformation) {
  int reported = 0;
  // The handler refers to a local counter, so the previous one is kept and put back at the end of
  // the test.
  const auto previous = SetUnsupportedGenerationHandler([&reported] { ++reported; });
  struct Case {
    const char* name;
    UnitInfoFields fields;
    int generation;
    int reports;
  };
  // 1214 and 1215 are the two sides of the date limit in 2005. The 2009 case shows that the year
  // decides first: month and day 101 is below 1215, yet the generation word is used.
  const Case cases[] = {
      {"OldFirmwareIsGeneration1WhateverTheWord",
       {.generation = 3, .year = 2005, .monthDay = 1214},
       1,
       0},
      {"NewFirmwareTakesTheWord", {.generation = 2, .year = 2005, .monthDay = 1215}, 2, 0},
      {"GenerationWord0", {.generation = 0, .year = 2009, .monthDay = 101}, 0, 0},
      {"UnsupportedGenerationIsReported", {.generation = 3, .year = 2005, .monthDay = 1215}, 3, 1},
  };
  for (const Case& c : cases) {
    reported = 0;
    EXPECT_EQ(FileMgrGeneration(MakeUnitInfo(c.fields)), c.generation) << c.name;
    EXPECT_EQ(reported, c.reports) << c.name;
  }
  EXPECT_EQ(FileMgrGeneration({}), 2) << "no unit information";
  SetUnsupportedGenerationHandler(previous);
}

TEST(QuorinFileMgr, ExpectedVersionsAndPeerPerGeneration) {
  const QuorinFileMgrPtr first = Generation1();
  const QuorinFileMgrPtr second = CQuorinFileMgr::CreateBlankFileMgr();
  for (int id = 0; id < kFileIdCount; ++id) {
    // The two generations differ in files 4 and 19 only; file 15 is at version 2 in both.
    EXPECT_EQ(first->ExpectedVersion(id), id == 15 ? 2 : 1) << id;
    EXPECT_EQ(second->ExpectedVersion(id), id == 4 || id == 15 || id == 19 ? 2 : 1) << id;
  }
  // Only the generation-1 manager has a peer, and the peer is of generation 2, which is where the
  // converted files are looked up in later tests.
  ASSERT_TRUE(first->Peer());
  EXPECT_EQ(first->Peer()->Generation(), 2);
  EXPECT_FALSE(second->Peer());
  EXPECT_FALSE(first->IsHardwareConfigFile(19));
  EXPECT_TRUE(second->IsHardwareConfigFile(19));
  EXPECT_FALSE(second->IsHardwareConfigFile(4));
  EXPECT_EQ(second->FirmwareYear(), 3001);
}

TEST(QuorinFileMgr, FileIdsOutsideTheSlotsAreRefused) {
  const QuorinFileMgrPtr mgr = CQuorinFileMgr::CreateBlankFileMgr();
  // -1 and 20 are the nearest ids outside 0 to 19. Even setting an empty record throws, so the id
  // is checked whatever the record is.
  for (int id : {-1, 20, 127}) {
    EXPECT_THROW(mgr->GetRecord(id), IdException) << id;
    EXPECT_THROW(mgr->SetRecord(id, {}), IdException) << id;
    EXPECT_THROW(mgr->StoreRecord(id, Record(1, 1, Pattern(4, 0))), IdException) << id;
  }
  // That the call throws is settled in the loop above; this block is for the message text.
  try {
    mgr->GetRecord(20);
  } catch (const IdException& e) {
    EXPECT_STREQ(e.what(), "Bad file id");
  }
}

TEST(QuorinFileMgr, StoreInstallsACopyAndLeavesHeldRecordsAlone) {
  const QuorinFileMgrPtr mgr = CQuorinFileMgr::CreateBlankFileMgr();
  const FlashFileRecordPtr first = Record(6, 1, Pattern(160, 0));
  ASSERT_TRUE(mgr->StoreRecord(6, first));
  const FlashFileRecordPtr held = mgr->GetRecord(6);
  ASSERT_TRUE(IsValidFileRecord(held.get()));
  EXPECT_NE(held, first) << "the manager keeps its own block";

  // Changing the caller's record afterwards does not reach the manager.
  FileRecordPayload(first.get())[0] = 0xEE;
  // Resealing keeps the edited record valid, so the check below is about separate storage and not
  // about a broken record.
  SealFileRecord(first.get());
  EXPECT_EQ(PayloadOf(mgr->GetRecord(6))[0], 0x00);

  // Same version and length, other contents, temporary: a new block in the slot.
  const Bytes heldBefore(held->Data(), held->Data() + held->BufferSize());
  const FlashFileRecordPtr second = Record(6, 1, Pattern(160, 50), Persistence::kTemporary);
  ASSERT_TRUE(mgr->StoreRecord(6, second));
  const FlashFileRecordPtr now = mgr->GetRecord(6);
  EXPECT_NE(now, held);
  EXPECT_EQ(Bytes(held->Data(), held->Data() + held->BufferSize()), heldBefore);
  EXPECT_EQ(PayloadOf(now), Pattern(160, 50));
  EXPECT_TRUE(now->IsTemporary());
  EXPECT_EQ(FileRecordCheckWord(now.get()), FileRecordCheckWord(second.get()));

  // Another length: a new record all the same, still temporary when the caller's was.
  ASSERT_TRUE(mgr->StoreRecord(6, Record(6, 1, Pattern(170, 7), Persistence::kTemporary)));
  EXPECT_EQ(PayloadOf(mgr->GetRecord(6)), Pattern(170, 7));
  EXPECT_TRUE(mgr->GetRecord(6)->IsTemporary());
  // Puts a known valid record back in the slot before the refusals are tried.
  ASSERT_TRUE(mgr->StoreRecord(6, second));

  // Absent or invalid records change nothing.
  EXPECT_FALSE(mgr->StoreRecord(6, nullptr));
  auto broken = CopyFileRecord(second.get());
  // One flipped bit without a new seal leaves the check word wrong, which makes the copy invalid.
  FileRecordPayload(broken.get())[3] ^= 1;
  const FlashFileRecordPtr before = mgr->GetRecord(6);
  EXPECT_FALSE(mgr->StoreRecord(6, broken));
  // Comparing pointers shows that the slot still holds the very same block, not just equal
  // contents.
  EXPECT_EQ(mgr->GetRecord(6), before);
}

TEST(QuorinFileMgr, ReadersZeroFillAndCopyAtMostThePayload) {
  const QuorinFileMgrPtr mgr = CQuorinFileMgr::CreateBlankFileMgr();
  std::array<std::uint8_t, 70> buffer;
  // 0xAA marks bytes the reader has not touched, so zero filling and overrunning can be told
  // apart.
  buffer.fill(0xAA);
  // A read from an empty slot returns false but still clears the destination, so callers never see
  // leftovers from before the call.
  EXPECT_FALSE(mgr->ReadFile(kSysParamFile, buffer.data()));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + kSysParamFile.bytes,
                          [](auto b) { return b == 0; }));
  EXPECT_EQ(buffer[kSysParamFile.bytes], 0xAA) << "default size only";

  mgr->SetRecord(10, Record(10, 1, Pattern(20, 1)));
  buffer.fill(0xAA);
  // The payload has 20 bytes and 30 are asked for: 20 are copied, 10 are zeroed, and byte 30 stays
  // as it was.
  ASSERT_TRUE(mgr->ReadFile(kSysParamFile, buffer.data(), 30));
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 20), Pattern(20, 1));
  EXPECT_TRUE(std::all_of(buffer.begin() + 20, buffer.begin() + 30, [](auto b) { return b == 0; }));
  EXPECT_EQ(buffer[30], 0xAA);
}

TEST(QuorinFileMgr, WritersReplaceTheRecordAndKeepALongerTail) {
  const QuorinFileMgrPtr mgr = CQuorinFileMgr::CreateBlankFileMgr();
  const Bytes table = Pattern(84, 0);
  ASSERT_TRUE(mgr->WriteFile(kLinearTableFile, table.data(), Persistence::kPermanent));
  const FlashFileRecordPtr held = mgr->GetRecord(11);
  EXPECT_EQ(PayloadOf(held), table);

  // 76 bytes written over an 84-byte record keep the record at 84: bytes 76 to 83 come from the
  // old table. The temporary flag follows the latest write.
  const Bytes shorter(76, 0x55);
  ASSERT_TRUE(
      mgr->WriteFile(kLinearTableFile, shorter.data(), Persistence::kTemporary, shorter.size()));
  const FlashFileRecordPtr now = mgr->GetRecord(11);
  Bytes expected = shorter;
  expected.insert(expected.end(), table.begin() + 76, table.end());
  EXPECT_EQ(PayloadOf(now), expected);
  EXPECT_TRUE(now->IsTemporary());
  EXPECT_TRUE(IsValidFileRecord(now.get()));
  EXPECT_EQ(PayloadOf(held), table) << "the record held before the write is unchanged";

  // A longer write needs a larger record.
  const Bytes longer(100, 0x66);
  ASSERT_TRUE(
      mgr->WriteFile(kLinearTableFile, longer.data(), Persistence::kPermanent, longer.size()));
  EXPECT_EQ(PayloadOf(mgr->GetRecord(11)), longer);
}

TEST(QuorinFileMgr, Generation1ReadsAndWritesTheVersion2Layout) {
  const AuxConfigFixture aux;
  const QuorinFileMgrPtr mgr = Generation1();
  ASSERT_TRUE(mgr->WriteFile(kSysAuxConfigV1File, aux.v1.data(), Persistence::kPermanent));

  // Filling with 0xAA proves that the conversion itself writes the zeros at byte 7 and bytes 36 to
  // 39.
  Bytes v2(40, 0xAA);
  ASSERT_TRUE(mgr->ReadFile(kSysAuxConfigFile, v2.data()));
  EXPECT_EQ(v2, aux.ExpectedV2());
  Bytes hardware(46, 0xAA);
  // The words that version 2 keeps in file 19 are reached through the peer, although only file 4
  // was written.
  ASSERT_TRUE(mgr->Peer()->ReadFile(kHrdwrCfgFile, hardware.data()));
  EXPECT_EQ(hardware, aux.ExpectedHardware());
  EXPECT_EQ(mgr->GetRecord(4)->Version(), 1) << "the own slot keeps version 1";

  // Writing version 2 back: the own slot gets the converted version 1, the peer version 2.
  Bytes edited = aux.ExpectedV2();
  edited[0] = 0x77;
  edited[6] = 0x42;
  edited[7] = 0x99;  // not carried by generation 1
  edited[37] = 0x99;
  ASSERT_TRUE(mgr->WriteFile(kSysAuxConfigFile, edited.data(), Persistence::kPermanent));
  const FlashFileRecordPtr own = mgr->GetRecord(4);
  ASSERT_EQ(own->Version(), 1);
  const Bytes v1 = PayloadOf(own);
  ASSERT_EQ(v1.size(), 60u);
  EXPECT_EQ(v1[0], 0x77);
  // Reading a word here covers two things: byte 6 took the edit, and byte 7 is 0 in spite of the
  // 0x99.
  EXPECT_EQ(Get16(v1, 6), 0x42);
  EXPECT_EQ(0, std::memcmp(v1.data() + 8, aux.v1.data() + 8, 20));
  EXPECT_EQ(0, std::memcmp(v1.data() + 48, aux.v1.data() + 48, 8));
  // The 40-byte layout has no place for words 40 to 44, so the write has to combine it with the
  // hardware values already held. 0x3F shifted back up gives 0x7E, without bits 0 and 7 of the
  // original 0x00FF.
  EXPECT_EQ(Get16(v1, 40), 0x7E);
  EXPECT_EQ(Get16(v1, 42), 0x1234);
  // 16777216 / 5592 is 3000.2, cut to 3000, so this value survives the round trip.
  EXPECT_EQ(Get16(v1, 44), 3000) << "the period word converted there and back";
  EXPECT_EQ(mgr->Peer()->GetRecord(4)->Version(), 2);

  Bytes back(40, 0);
  ASSERT_TRUE(mgr->ReadFile(kSysAuxConfigFile, back.data()));
  Bytes expected = edited;
  // Byte 7 and bytes 36 to 39 do not survive in version 1, so they read back as 0 whatever was
  // written.
  expected[7] = 0;
  std::fill(expected.begin() + 36, expected.end(), 0);
  EXPECT_EQ(back, expected);
}

TEST(QuorinFileMgr, Generation2ConvertsToGeneration1) {
  // file 4 v2 (40 bytes) + file 19 v2 (46 bytes) -> file 4 v1 (60 bytes)
  const AuxConfigFixture aux;
  const QuorinFileMgrPtr source = CQuorinFileMgr::CreateBlankFileMgr();
  Bytes hardware = aux.ExpectedHardware();
  Put16(hardware, 16, 0xF000);  // negative as a signed word
  ASSERT_TRUE(
      source->WriteFile(kSysAuxConfigFile, aux.ExpectedV2().data(), Persistence::kPermanent));
  ASSERT_TRUE(source->WriteFile(kHrdwrCfgFile, hardware.data(), Persistence::kPermanent));
  source->SetRecord(15, Record(15, 2, Pattern(8, 9)));

  const QuorinFileMgrPtr target = Generation1();
  // The sync needs both file 4 and file 19 of the source to build the single version 1 record.
  ASSERT_TRUE(SyncFileMgr(*source, *target));
  const Bytes v1 = PayloadOf(target->GetRecord(4));
  ASSERT_EQ(v1.size(), 60u);
  EXPECT_EQ(0, std::memcmp(v1.data(), aux.v1.data(), 7));
  EXPECT_EQ(v1[7], 0);
  EXPECT_EQ(0, std::memcmp(v1.data() + 8, aux.v1.data() + 8, 20));
  // Nothing in version 2 feeds these twelve bytes, so they are zeroed.
  EXPECT_TRUE(std::all_of(v1.begin() + 28, v1.begin() + 40, [](auto b) { return b == 0; }));
  EXPECT_EQ(Get16(v1, 40), 0x7E);
  EXPECT_EQ(Get16(v1, 42), 0x1234);
  // 0xF000 is -4096 as a signed word, which is below 3000 and gives 4095. Taken as unsigned 61440
  // it would give 273.
  EXPECT_EQ(Get16(v1, 44), 4095) << "a negative period";
  EXPECT_EQ(0, std::memcmp(v1.data() + 48, aux.v1.data() + 48, 8));
  // Equal pointers mean that both managers share one block, which works because a store puts a new
  // block in the slot and leaves the old one alone.
  EXPECT_EQ(target->GetRecord(19), source->GetRecord(19)) << "file 19 taken over unchanged";
  EXPECT_EQ(PayloadOf(target->GetRecord(15)), Pattern(8, 9));

  // Without file 19 there is nothing to convert from.
  const QuorinFileMgrPtr lacking = CQuorinFileMgr::CreateBlankFileMgr();
  ASSERT_TRUE(
      lacking->WriteFile(kSysAuxConfigFile, aux.ExpectedV2().data(), Persistence::kPermanent));
  EXPECT_FALSE(SyncFileMgr(*lacking, *Generation1()));
}

TEST(QuorinFileMgr, WritesRefusedByVersionOrFirmware) {
  const AuxConfigFixture aux;
  const QuorinFileMgrPtr second = CQuorinFileMgr::CreateBlankFileMgr();
  // An older version than the slot expects is refused with false and the slot stays empty. A
  // version above it that has no conversion, as 3 for file 6 below, throws instead.
  EXPECT_FALSE(second->WriteFile(kSysAuxConfigV1File, aux.v1.data(), Persistence::kPermanent))
      << "below the expected version";
  EXPECT_FALSE(second->GetRecord(4));
  EXPECT_THROW(second->WriteConverted(6, 3, aux.v1.data(), 10), HResultError);

  // Firmware of 2004 refuses both ways in, the converting write and the direct store.
  const QuorinFileMgrPtr old = Generation1(2004);
  EXPECT_FALSE(old->WriteFile(kSysAuxConfigFile, aux.ExpectedV2().data(), Persistence::kPermanent));
  EXPECT_FALSE(old->StoreRecord(6, Record(6, 1, Pattern(160, 0))));
  EXPECT_FALSE(old->GetRecord(6));
}

TEST(QuorinFileMgr, ReadsThatCannotBeServed) {
  const QuorinFileMgrPtr second = CQuorinFileMgr::CreateBlankFileMgr();
  second->SetRecord(4, Record(4, 2, Pattern(40, 0)));
  Bytes buffer(60);
  // The slot holds version 2 and version 1 is asked for. A generation-2 manager does not convert
  // downwards on a read, and this is reported by an exception, unlike an empty slot.
  EXPECT_THROW(second->ReadFile(kSysAuxConfigV1File, buffer.data()), HResultError);
  try {
    second->ReadConverted(4, 1, buffer.data(), buffer.size());
  } catch (const HResultError& e) {
    EXPECT_EQ(e.Result(), E_FAIL);
  }

  // Generation word 0: a manager whose conversions fail.
  const QuorinFileMgrPtr zero =
      CQuorinFileMgr::CreateFileMgr(MakeUnitInfo({.generation = 0, .year = 2009, .monthDay = 101}));
  // The plain version 1 write succeeds, so the failing sync below comes from the conversion. The
  // temporary fixture lives until the end of the full expression, which keeps its data pointer
  // valid for the call.
  ASSERT_TRUE(
      zero->WriteFile(kSysAuxConfigV1File, AuxConfigFixture().v1.data(), Persistence::kPermanent));
  EXPECT_FALSE(SyncFileMgr(*zero, *CQuorinFileMgr::CreateBlankFileMgr()));
}

TEST(QuorinFileMgr, PeriodWord) {
  // The result is 16777216 / x cut to a whole number, but x below 3000, zero and negatives
  // included, gives 4095. For 65535 the quotient is 256.004, hence 256.
  const std::pair<std::int32_t, std::uint16_t> cases[] = {
      {3000, 5592}, {2999, 4095}, {0, 4095}, {-5, 4095}, {65535, 256}, {16777216, 1}};
  for (auto [x, word] : cases) EXPECT_EQ(PeriodWord(x), word) << x;
}

TEST(QuorinFileMgr, NeedsRestart) {
  const QuorinFileMgrPtr first = Generation1();
  const QuorinFileMgrPtr second = CQuorinFileMgr::CreateBlankFileMgr();
  for (int id = 0; id < kFileIdCount; ++id) {
    // File 10 is judged by its contents, and with the slot empty the answer is yes. File 19 counts
    // only for generation 2.
    EXPECT_EQ(first->NeedsRestart(id), id == 5 || id == 10) << id;
    EXPECT_EQ(second->NeedsRestart(id), id == 5 || id == 10 || id == 19) << id << " (no file 10)";
  }
  struct Case {
    std::size_t offset;
    bool restart;
  };
  // One word at a time is set in an otherwise zero payload: those at 0, 2 and 6 ask for a restart,
  // those at 4 and 54 do not.
  for (const Case c :
       {Case{0, true}, Case{2, true}, Case{4, false}, Case{6, true}, Case{54, false}}) {
    Bytes sysParam(56, 0);
    Put16(sysParam, c.offset, 1);
    second->SetRecord(10, Record(10, 1, sysParam));
    EXPECT_EQ(second->NeedsRestart(10), c.restart) << "word at " << c.offset;
  }
}

TEST(QuorinFileMgr, CloneIsIndependent) {
  const AuxConfigFixture aux;
  const QuorinFileMgrPtr mgr = Generation1();
  ASSERT_TRUE(mgr->WriteFile(kSysAuxConfigV1File, aux.v1.data(), Persistence::kPermanent));
  mgr->SetRecord(6, Record(6, 1, Pattern(160, 3)));

  const QuorinFileMgrPtr clone = mgr->CloneFileMgr();
  EXPECT_EQ(clone->Generation(), 1);
  EXPECT_EQ(clone->UnitInfoBytes(), mgr->UnitInfoBytes());
  EXPECT_EQ(PayloadOf(clone->GetRecord(6)), Pattern(160, 3));
  // The clone holds file 4 in its original version 1 bytes, without a trip through version 2.
  EXPECT_EQ(PayloadOf(clone->GetRecord(4)), aux.v1);

  const Bytes other(160, 0x11);
  // Storing into the clone must replace the clone's slot only; a shared slot would show 0x11 in
  // the first manager.
  clone->StoreRecord(6, Record(6, 1, other));
  EXPECT_EQ(PayloadOf(mgr->GetRecord(6)), Pattern(160, 3));
}

TEST(QuorinFileMgr, SyncNormalizesTheLinearizationUnits) {
  const QuorinFileMgrPtr source = CQuorinFileMgr::CreateBlankFileMgr();
  source->SetRecord(11, Record(11, 1, Pattern(84, 0)));
  int calls = 0;
  // The callback edits the payload in place and returns true when it changed something. It refuses
  // payloads under 84 bytes and ones already marked with X.
  SetLinearizationUnitsNormalizer([&calls](std::span<std::uint8_t> payload) {
    ++calls;
    if (payload.size() < 84 || payload[0] == 'X') return false;
    payload[0] = 'X';
    return true;
  });
  const QuorinFileMgrPtr target = CQuorinFileMgr::CreateBlankFileMgr();
  EXPECT_TRUE(SyncFileMgr(*source, *target));
  // The callback refers to the local counter, so it is removed before the test ends.
  SetLinearizationUnitsNormalizer({});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(PayloadOf(target->GetRecord(11))[0], 'X');
  EXPECT_EQ(PayloadOf(source->GetRecord(11))[0], 0) << "the source is left alone";
}

TEST(QuorinFileMgr, ReaderSeesWholeRecordsWhileAnotherThreadStores) {
  const QuorinFileMgrPtr mgr = CQuorinFileMgr::CreateBlankFileMgr();
  const FlashFileRecordPtr a = Record(9, 1, Bytes(256, 0x11));
  const FlashFileRecordPtr b = Record(9, 1, Bytes(256, 0x22));
  // The slot is filled before the thread starts, so the reader never gets an empty pointer.
  mgr->StoreRecord(9, a);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) mgr->StoreRecord(9, i % 2 ? a : b);
    done = true;
  });
  int torn = 0;
  while (!done) {
    // The reader's own pointer keeps this record alive while the writer replaces the slot.
    const FlashFileRecordPtr seen = mgr->GetRecord(9);
    const std::uint8_t* p = FileRecordPayload(seen.get());
    // A mix of the two records would show either as a wrong check word or as both 0x11 and 0x22 in
    // one payload.
    if (!IsValidFileRecord(seen.get()) ||
        !std::all_of(p, p + 256, [p](auto x) { return x == p[0]; })) {
      ++torn;
    }
  }
  // The thread uses locals of this test by reference and must finish before they go.
  writer.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
