// Section 15 as a loaded file may hold it: well-formed lists, lists that do not hold
// together, and the PID record stored into each.
#include <gtest/gtest.h>

#include "plugins/fixed/control_record_list.h"
#include "support/fake_hmi_data.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record of `words` words with id `id`, filled with `fill`.
Bytes Record(std::uint16_t words, std::uint16_t id, std::uint8_t fill) {
  // The length word counts the whole record with its four header bytes, and both header words are
  // stored low byte first. Record(3, 2, 0x22) gives six bytes: 03 00 02 00 22 22. The header is
  // written unconditionally, so `words` must be at least 2.
  Bytes r(2u * words, fill);
  r[0] = static_cast<std::uint8_t>(words);
  r[1] = static_cast<std::uint8_t>(words >> 8);
  r[2] = static_cast<std::uint8_t>(id);
  r[3] = static_cast<std::uint8_t>(id >> 8);
  return r;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A list ends with a header whose length word and id are both 0.
const Bytes kTerminator(4, 0);
// Eighteen words, so 36 bytes. The 0x5A fill tells this record from the older ones with the same
// id, which are filled with 0x11.
const Bytes kPid = Record(18, kPidRecordId, 0x5A);

}  // namespace

TEST(ControlRecordList, StoresThePidRecordIntoEveryShapeOfList) {
  struct Case {
    const char* what;
    std::optional<Bytes> before;  // nothing: no section 15
    StoreRecordResult result;
    Bytes after;
  };
  const Bytes other = Record(3, 2, 0x22);
  // An old PID record of the same length is overwritten where it stands. One of another length is
  // taken out and the new record goes in before the terminator, so `other` moves to the front. In
  // the malformed lists, 0x40 words claim 128 bytes where only eight remain, and a length of 1
  // word is smaller than the header itself.
  const Case cases[] = {
      {"no section", std::nullopt, StoreRecordResult::kStored, Join({kPid, kTerminator})},
      {"terminator only", kTerminator, StoreRecordResult::kStored, Join({kPid, kTerminator})},
      {"two bytes", Bytes{0, 0}, StoreRecordResult::kStored, Join({kPid, kTerminator})},
      {"same length in place", Join({other, Record(18, 1, 0x11), kTerminator}),
       StoreRecordResult::kStored, Join({other, kPid, kTerminator})},
      {"shorter old record", Join({Record(4, 1, 0x11), other, kTerminator}),
       StoreRecordResult::kStored, Join({other, kPid, kTerminator})},
      {"bytes after the terminator", Join({other, kTerminator, Bytes{7, 7}}),
       StoreRecordResult::kStored, Join({other, kPid, kTerminator, Bytes{7, 7}})},
      {"list filling the section", other, StoreRecordResult::kStored,
       Join({other, kPid, kTerminator})},
      {"length past the end",
       Join({Record(3, 2, 0x22), Bytes{0x40, 0, 3, 0}, kTerminator}),
       StoreRecordResult::kMalformedList,
       {}},
      {"length below a header",
       Join({Bytes{1, 0, 3, 0}, kTerminator}),
       StoreRecordResult::kMalformedList,
       {}},
      {"cut header", Join({other, Bytes{5, 0}}), StoreRecordResult::kMalformedList, {}},
  };
  for (const Case& c : cases) {
    FakeHmiData data;
    if (c.before) data.Put(15, *c.before, 2);
    // Copied before the call, because a refused list must stay byte for byte as it was.
    const Bytes before = data.Bytes(15);
    EXPECT_EQ(StorePidRecord(&data, kPid), c.result) << c.what;
    if (c.result == StoreRecordResult::kStored) {
      EXPECT_EQ(data.Bytes(15), c.after) << c.what;
      // Storing keeps version 2, also where the call had to create the section.
      EXPECT_EQ(data.FindSection(15)->Version(), 2) << c.what;
      EXPECT_EQ(ReadControlRecord(&data, kPidRecordId, kPidRecordBytes), kPid) << c.what;
    } else {
      EXPECT_EQ(data.Bytes(15), before) << c.what;
    }
  }
}

TEST(ControlRecordList, RefusesARecordWhoseLengthWordLies) {
  FakeHmiData data;
  Bytes liar = kPid;
  // The length word now claims 40 words, or 80 bytes, while the vector still holds 36.
  liar[0] = 40;
  EXPECT_EQ(StorePidRecord(&data, liar), StoreRecordResult::kBadRecord);
  EXPECT_EQ(StorePidRecord(&data, Bytes{2, 0}), StoreRecordResult::kBadRecord);
  // The record is checked before the section is created, so a refused one leaves no empty section
  // behind.
  EXPECT_EQ(data.FindSection(15), nullptr);
}

TEST(ControlRecordList, ReadsARecordOnlyAtItsExpectedSize) {
  FakeHmiData data;
  // This record is well formed and has the right id, but it is 8 bytes long instead of 36. A
  // reader gets it only by asking for 8.
  data.Put(15, Join({Record(4, 1, 0x11), kTerminator}), 2);
  EXPECT_EQ(ReadControlRecord(&data, kPidRecordId, kPidRecordBytes), std::nullopt);
  EXPECT_EQ(ReadControlRecord(&data, kPidRecordId, 8), Record(4, 1, 0x11));
  EXPECT_EQ(ReadControlRecord(&data, 9, 8), std::nullopt);
}
