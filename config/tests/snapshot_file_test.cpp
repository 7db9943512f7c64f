// Snapshot files: configuration files through a file set, data snapshots through the
// instrument data object, and what the reader does with damaged or foreign content.
#include "config/snapshot_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "comm/crc16.h"
#include "config/snapshot_records.h"
#include "platform/byte_codec.h"
#include "platform/tests/support/temp_dir.h"
#include "platform/text.h"
#include "support/fake_instrument_data.h"
#include "support/test_records.h"
#include "toolkit/id_exception.h"

namespace {

namespace fs = std::filesystem;
using platform::CompoundFile;
using Bytes = std::vector<std::uint8_t>;
using Streams = std::map<std::string, Bytes>;

// A file stream as the format lays it out: "QFLE", id, size, then the block.
Bytes FileStream(const Bytes& block, std::uint32_t id, std::uint32_t size,
                 const char* tag = "QFLE") {
  // The 12-byte header comes from the arguments alone, so a test can announce an id, size or tag
  // that disagrees with the block behind it. The tag needs at least four characters, and its
  // terminator is not copied.
  Bytes out(12 + block.size());
  std::memcpy(out.data(), tag, 4);
  platform::WriteLe32(out, 4, id);
  platform::WriteLe32(out, 8, size);
  std::copy(block.begin(), block.end(), out.begin() + 12);
  return out;
}

// The consistent form: id and size are taken from the record itself. The damage tests use the
// four-argument overload when the header has to lie.
Bytes FileStream(const FlashFileRecordPtr& record) {
  const Bytes block = BlockOf(record);
  return FileStream(block, static_cast<std::uint32_t>(record->FileId()),
                    static_cast<std::uint32_t>(block.size()));
}

// Returns void because ASSERT_EQ needs a void function. A failed assertion leaves only this
// helper, and the calling test goes on. Several tests write the same path once per case and rely
// on Create starting from an empty file.
void WriteStreams(const fs::path& path, const Streams& streams) {
  std::unique_ptr<CompoundFile> file;
  ASSERT_EQ(CompoundFile::Create(path, file), S_OK);
  for (const auto& [name, bytes] : streams) {
    platform::CompoundStream stream;
    ASSERT_EQ(file->Root().CreateStream(name, stream), S_OK);
    ASSERT_EQ(stream.Write(bytes.data(), bytes.size()), S_OK);
  }
  ASSERT_EQ(file->Commit(), S_OK);
}

// A function that returns a value cannot use ASSERT_EQ, so a failed open is recorded and then
// handled by the null check, which gives an empty map.
Streams ReadStreams(const fs::path& path) {
  std::unique_ptr<CompoundFile> file;
  EXPECT_EQ(CompoundFile::Open(path, CompoundFile::Mode::kRead, file), S_OK);
  Streams streams;
  if (!file) return streams;
  for (const auto& entry : file->Root().Children()) {
    platform::CompoundStream stream;
    EXPECT_EQ(file->Root().OpenStream(entry.name, stream), S_OK);
    // Indexing the map creates the entry even for a stream of zero bytes, so an empty stream still
    // shows up by name.
    stream.ReadAll(streams[entry.name]);
  }
  return streams;
}

// Binary mode keeps the bytes as stored, so two results can be compared for an unchanged file. A
// file that cannot be opened yields an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text id of the IdException `action` raises; 0 when it raises none.
std::uint32_t RaisedTextId(const std::function<void()>& action) {
  // Only IdException is turned into a number. Any other exception passes through and fails the
  // running test.
  try {
    action();
  } catch (const IdException& e) {
    return e.TextId();
  }
  return 0;
}

Bytes UnitInfoBytes(const UnitInfo& info) {
  return Bytes(info.Bytes().begin(), info.Bytes().end());
}

// ---------------------------------------------------------------------------------------
// Configuration files

TEST(ConfigurationSnapshot, FileSetRoundTripKeepsEveryValidRecordAndNothingElse) {
  TempDir dir;
  const fs::path path = dir / "config.qfd";
  QuorinFileMgrPtr set = CQuorinFileMgr::CreateFileMgr(MakeUnitInfo().Bytes());
  // The ids are spread out with gaps, and the payload sizes run from nothing to 6000 bytes, so
  // both empty and large records take the same path through save and load.
  std::map<int, FlashFileRecordPtr> kept = {
      {0, MakeRecord(0, 48)},        {4, MakeRecord(4, 40, 2)}, {6, MakeRecord(6, 160)},
      {11, MakeRecord(11, 0)},        // a record without payload is 10 bytes
      {12, MakeRecord(12, 6000, 1)},  // above the mini-stream cutoff
      {19, MakeRecord(19, 46, 2)},
  };
  // Being temporary does not keep a record out of the snapshot: QuorinFile_9 is expected among the
  // streams below.
  FlashFileRecordPtr temporary = MakeRecord(9, 256);
  SetFileRecordTemporary(temporary.get(), true);
  kept[9] = temporary;
  for (const auto& [id, record] : kept) set->SetRecord(id, record);
  // The payload is changed after the record was built, so its stored check word is stale. The save
  // has to leave id 10 out without failing, which is why QuorinFile_10 is missing from the
  // expected names.
  FlashFileRecordPtr broken = MakeRecord(10, 56);
  FileRecordPayload(broken.get())[3] ^= 0x40;  // check word no longer matches
  set->SetRecord(10, broken);

  SaveFileSetSnapshot(path, *set);

  Streams streams = ReadStreams(path);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : streams) names.push_back(name);
  // The names come out of a std::map and are sorted as text, which puts QuorinFile_11 before
  // QuorinFile_4.
  EXPECT_EQ(names, (std::vector<std::string>{"QuorinFile_0", "QuorinFile_11", "QuorinFile_12",
                                             "QuorinFile_19", "QuorinFile_4", "QuorinFile_6",
                                             "QuorinFile_9", "SystemID"}));
  EXPECT_EQ(streams["SystemID"], UnitInfoBytes(MakeUnitInfo()));
  for (const auto& [id, record] : kept)
    EXPECT_EQ(streams[FileStreamName(id)], FileStream(record)) << id;

  QuorinFileMgrPtr loaded = LoadFileSetSnapshot(path);
  EXPECT_EQ(loaded->UnitInfoBytes(), set->UnitInfoBytes());
  EXPECT_EQ(loaded->Generation(), 2);
  // Walks the whole id range instead of just the kept ids, so a record that turned up under a
  // wrong id, or the broken one at 10, would be noticed.
  for (int id = 0; id < kFileIdCount; ++id) {
    SCOPED_TRACE(id);
    if (kept.count(id)) {
      ASSERT_NE(loaded->GetRecord(id), nullptr);
      EXPECT_EQ(BlockOf(loaded->GetRecord(id)), BlockOf(kept[id]));
    } else {
      EXPECT_EQ(loaded->GetRecord(id), nullptr);
    }
  }
}

TEST(ConfigurationSnapshot, WithoutCompleteSystemIdTheDefaultUnitInformationIsUsed) {
  TempDir dir;
  const Bytes file6 = FileStream(MakeRecord(6, 160));
  // The default is all zeros except two little-endian words: 2005 is 0x07D5, stored as D5 07 at
  // offset 12, and 1011 is 0x03F3, stored as F3 03 at offset 14.
  Bytes expected(UnitInfo::kBytes, 0);
  expected[12] = 2005 & 0xFF, expected[13] = 2005 >> 8;
  expected[14] = 1011 & 0xFF, expected[15] = 1011 >> 8;
  // Forty bytes still contain the version words at offsets 12 to 15. The expected result is the
  // plain default all the same, so a short SystemID is dropped as a whole and not used in part.
  Bytes shortSystemId = UnitInfoBytes(MakeUnitInfo());
  shortSystemId.resize(40);
  for (const auto& [what, streams] : std::vector<std::pair<const char*, Streams>>{
           {"no SystemID", {{"QuorinFile_6", file6}}},
           {"SystemID of 40 bytes", {{"SystemID", shortSystemId}, {"QuorinFile_6", file6}}}}) {
    SCOPED_TRACE(what);
    WriteStreams(dir / "config.qfd", streams);
    QuorinFileMgrPtr set = LoadFileSetSnapshot(dir / "config.qfd");
    EXPECT_EQ(Bytes(set->UnitInfoBytes().begin(), set->UnitInfoBytes().end()), expected);
    EXPECT_EQ(set->Generation(), 1);  // firmware 2005.1011 is of the first generation
    EXPECT_NE(set->GetRecord(6), nullptr);
  }
}

// Damaged streams of one file leave that file absent and the others as they were; the
// sanitizers watch that no check reads past what the stream held.
TEST(ConfigurationSnapshot, DamagedFileStreamsAreRefused) {
  // A payload of 160 bytes plus 10 bytes of framing makes a block of 170 bytes, the correct value
  // for the size field in the cases below.
  const FlashFileRecordPtr good = MakeRecord(6, 160);
  const Bytes block = BlockOf(good);
  const auto size = static_cast<std::uint32_t>(block.size());
  // Recomputes the check word after an edit, so that a case is refused for its length or magic and
  // not merely for a stale check. The block is taken by value, which leaves the source intact for
  // the next case.
  auto resealed = [](Bytes b) {
    AppendCrc16(b.data(), b.size());
    return b;
  };
  // A 12-byte block whose length word claims 4096 words.
  Bytes claimsMore = {0x44, 0x54, 0x01, 0x06, 0x00, 0x10, 0x44, 0x54, 0, 0, 0, 0};
  // 4096 words would need 10 + 2 * 4096 = 8202 bytes, but the block has 12. A check word computed
  // over the claimed length would run far past the buffer.
  claimsMore = resealed(claimsMore);
  // This block really has the 10 + 2 * 4097 = 8204 bytes that its length word claims, so comparing
  // length with size finds nothing wrong. The count itself has to be refused.
  Bytes length4097(10 + 2 * 4097, 0);
  for (std::size_t at : {0, 6}) length4097[at] = 0x44, length4097[at + 1] = 0x54;
  // The length word is little-endian at offset 4: 01 10 reads as 0x1001, which is 4097.
  length4097[3] = 6, length4097[4] = 0x01, length4097[5] = 0x10;
  length4097 = resealed(length4097);
  Bytes secondMagic = block;
  secondMagic[6] = 0x45;
  secondMagic = resealed(secondMagic);
  // Offset 20 lies in the payload, which starts at offset 8. The block is deliberately not
  // resealed.
  Bytes badCheck = block;
  badCheck[20] ^= 1;
  // The stream is filled up to the announced 16000 bytes, so it is not refused for ending early;
  // the announced size simply does not fit a record of 170 bytes.
  Bytes padded16000 = FileStream(block, 6, 16000);
  padded16000.resize(12 + 16000);
  // Two more bytes, announced in the header as 172. Header and stream then agree with each other,
  // and only the record's own length contradicts them.
  Bytes extra = block;
  extra.push_back(0), extra.push_back(0);
  const Bytes whole = FileStream(good);

  // Each entry is stored as QuorinFile_6. The last one is a sound record with a matching header,
  // but for id 7, so it conflicts only with the name of the stream it sits in. The cut to 7 bytes
  // keeps the tag and ends inside the id.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"tag QFLX", FileStream(block, 6, size, "QFLX")},
      {"size 16000", padded16000},
      {"size 0", FileStream(block, 6, 0)},
      {"size below the record's length", FileStream(block, 6, size - 2)},
      {"size above the record's length", FileStream(extra, 6, size + 2)},
      {"length word beyond the size", FileStream(claimsMore, 6, 12)},
      {"length 4097", FileStream(length4097, 6, static_cast<std::uint32_t>(length4097.size()))},
      {"stream ends inside the record", Bytes(whole.begin(), whole.end() - 3)},
      {"stream ends inside the header", Bytes(whole.begin(), whole.begin() + 7)},
      {"empty stream", {}},
      {"bad check word", FileStream(badCheck, 6, size)},
      {"second magic wrong", FileStream(secondMagic, 6, size)},
      {"record of another file", FileStream(MakeRecord(7, 52))},
  };
  TempDir dir;
  const fs::path path = dir / "damaged.qfd";
  // An undamaged neighbour that has to survive in every case, which shows that one bad stream does
  // not abort the load.
  const FlashFileRecordPtr other = MakeRecord(4, 40, 2);
  for (const auto& [what, stream] : cases) {
    SCOPED_TRACE(what);
    WriteStreams(path, {{"SystemID", UnitInfoBytes(MakeUnitInfo())},
                        {"QuorinFile_4", FileStream(other)},
                        {"QuorinFile_6", stream}});
    QuorinFileMgrPtr set = LoadFileSetSnapshot(path);
    EXPECT_EQ(set->GetRecord(6), nullptr);
    ASSERT_NE(set->GetRecord(4), nullptr);
    EXPECT_EQ(BlockOf(set->GetRecord(4)), BlockOf(other));
  }
}

TEST(ConfigurationSnapshot, FilesThatAreNoConfigurationFailToLoad) {
  TempDir dir;
  const fs::path path = dir / "file.qfd";
  const Bytes unit = UnitInfoBytes(MakeUnitInfo());
  // The block is sound and 170 is its true size; the tag alone makes the stream unreadable.
  const Bytes badTag = FileStream(BlockOf(MakeRecord(6, 160)), 6, 170, "QFLX");
  struct Case {
    const char* what;
    std::function<void()> make;
    std::uint32_t textId;
  };
  // Not opening at all and opening without usable content raise different text ids. A file whose
  // only file stream is refused counts as having none, so it fails just like one that holds
  // nothing but SystemID. In the last case the record is fine, and the generation in the unit
  // information causes the refusal.
  const std::vector<Case> cases = {
      {"missing file", [] {}, kTextUnableToOpenFile},
      {"not a compound file", [&] { std::ofstream(path) << "<OruLinkCfgFile Version=\"53\">\r\n"; },
       kTextUnableToOpenFile},
      {"only SystemID",
       [&] {
         WriteStreams(path, {{"SystemID", unit}});
       },
       kTextInvalidDataInFile},
      {"a code file",
       [&] {
         WriteStreams(path, {{"BootLoader", Bytes(96, 1)},
                             {"Application", Bytes(200, 2)},
                             {"Description", Bytes(30, 'a')}});
       },
       kTextInvalidDataInFile},
      {"no file stream that reads",
       [&] {
         WriteStreams(path, {{"SystemID", unit}, {"QuorinFile_6", badTag}});
       },
       kTextInvalidDataInFile},
      {"unknown file generation",
       [&] {
         WriteStreams(path, {{"SystemID", UnitInfoBytes(MakeUnitInfo(3))},
                             {"QuorinFile_6", FileStream(MakeRecord(6, 160))}});
       },
       kTextInvalidDataInFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file of the previous case before make runs. Removing a path that does not exist
    // is no error, so the first case, whose make does nothing, works as well.
    fs::remove(path);
    c.make();
    EXPECT_EQ(RaisedTextId([&] { LoadFileSetSnapshot(path); }), c.textId);
  }

  // Generation words only count from firmware 2005.1215 on: before that it is generation 1.
  WriteStreams(path, {{"SystemID", UnitInfoBytes(MakeUnitInfo(3, 2005, 1011))},
                      {"QuorinFile_6", FileStream(MakeRecord(6, 160))}});
  // The same generation value 3 was refused in the last case above; here the older firmware
  // version makes it irrelevant.
  EXPECT_EQ(LoadFileSetSnapshot(path)->Generation(), 1);
}

// ---------------------------------------------------------------------------------------
// Opening, saving, updating

TEST(SnapshotStorage, SavesReplaceTheOldFileOnlyWhenComplete) {
  TempDir dir;
  const fs::path path = dir / "config.qfd";
  QuorinFileMgrPtr set = CQuorinFileMgr::CreateFileMgr(MakeUnitInfo().Bytes());
  set->SetRecord(6, MakeRecord(6, 160));
  SaveFileSetSnapshot(path, *set);
  // The whole content is kept, because the check after the abandoned save compares every byte.
  const std::string before = Slurp(path);

  {  // A save given up before Close writes nothing.
    // The storage goes out of scope without Close. Opening with kCreate must therefore leave the
    // existing file alone until Close, or the old configuration would be lost here.
    SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kCreate);
    storage.WriteFileStream(MakeRecord(7, 52).get());
  }
  EXPECT_EQ(Slurp(path), before);

  // A missing folder is reported when the storage is opened, and it is not created on the way.
  EXPECT_EQ(RaisedTextId([&] { SaveFileSetSnapshot(dir / "missing" / "c.qfd", *set); }),
            kTextUnableToOpenFile);
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // The folder goes away between opening and closing: Close reports the write.
  fs::create_directory(dir / "gone");
  SnapshotStorage storage = OpenSnapshotStorage(dir / "gone" / "c.qfd", SnapshotOpenMode::kCreate);
  // Writing the streams still succeeds; an exception here would fail the test. The lost folder
  // only matters once Close has to put the file in place.
  WriteFileSetSnapshot(storage, *set);
  fs::remove_all(dir / "gone");
  EXPECT_EQ(RaisedTextId([&] { storage.Close(); }), kTextUnableToWriteData);
  // A Close that raises still ends the session, so the object does not stay open after the
  // failure.
  EXPECT_FALSE(storage.IsOpen());
}

TEST(SnapshotStorage, UpdateKeepsOtherStreamsAndNeverReplacesAFileItCannotRead) {
  TempDir dir;
  const fs::path path = dir / "clone.qcf";
  // 5000 bytes exceed the 4096-byte mini-stream cutoff while the Application streams stay below
  // it, so the update has to preserve a stream held in regular sectors while it rewrites a small
  // one.
  const Bytes boot(5000, 0x5A);
  WriteStreams(path, {{"BootLoader", boot}, {"Application", Bytes(10, 1)}});

  SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kUpdate);
  EXPECT_TRUE(storage.IsWritable());
  // The new content is longer than the 10 bytes already stored, so the old stream has to be
  // replaced and not just overwritten in place.
  EXPECT_TRUE(storage.WriteRecordStream("Application", Bytes(20, 2)));
  storage.Close();
  Streams streams = ReadStreams(path);
  EXPECT_EQ(streams["BootLoader"], boot);
  EXPECT_EQ(streams["Application"], Bytes(20, 2));

  const fs::path fresh = dir / "fresh.qcf";
  // Update mode also accepts a path that does not exist yet and starts a new file. The same
  // storage object can be opened again once it is closed.
  storage.Open(fresh, SnapshotOpenMode::kUpdate);
  EXPECT_TRUE(storage.WriteRecordStream("Application", Bytes(4, 3)));
  storage.Close();
  EXPECT_EQ(ReadStreams(fresh)["Application"], Bytes(4, 3));

  const fs::path text = dir / "notes.qcf";
  // The temporary ofstream closes at the end of this statement, so the text is on disk before the
  // storage looks at it.
  std::ofstream(text) << "not a compound file";
  EXPECT_EQ(RaisedTextId([&] { storage.Open(text, SnapshotOpenMode::kUpdate); }),
            kTextUnableToOpenFile);
  EXPECT_EQ(Slurp(text), "not a compound file");

  // Read mode gives no stream to write.
  storage.Open(path, SnapshotOpenMode::kRead);
  // The two write calls report a read-only storage differently: a record stream returns false,
  // while a file stream raises an exception.
  EXPECT_FALSE(storage.WriteRecordStream("Application", Bytes(4, 3)));
  EXPECT_EQ(RaisedTextId([&] { storage.WriteFileStream(MakeRecord(6, 160).get()); }),
            kTextUnableToWriteData);
}

TEST(SnapshotStorage, StreamReadsAndRecordStreams) {
  TempDir dir;
  const fs::path path = dir / "s.qfd";
  WriteStreams(path, {{"Short", Bytes{1, 2, 3}}, {"SystemID", Bytes(52, 9)}});
  SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);

  platform::CompoundStream stream = storage.OpenStream("short");  // names compare without case
  // The filler 0xEE differs from zero, so the five trailing zeros prove that the call cleared the
  // rest of the buffer.
  Bytes buffer(8, 0xEE);
  EXPECT_EQ(ReadStreamBytes(stream, buffer), 3u);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3, 0, 0, 0, 0, 0}));  // zero-filled beyond what was read
  // A request for zero bytes is an error in itself, whatever the stream holds.
  EXPECT_EQ(RaisedTextId([&] { ReadStreamBytes(stream, std::span<std::uint8_t>()); }),
            kTextInvalidSizeParameter);
  EXPECT_EQ(RaisedTextId([&] { storage.OpenStream("Missing"); }), kTextUnableToOpenFile);

  // A record stream that holds less than the record leaves the caller's bytes alone.
  Bytes record(8, 0x77);
  // All or nothing, unlike ReadStreamBytes: three bytes cannot fill a record of eight, so the
  // result is false and the 0x77 filler stays. A missing stream also gives false here, where
  // OpenStream raises.
  EXPECT_FALSE(storage.ReadRecordStream("Short", record));
  EXPECT_EQ(record, Bytes(8, 0x77));
  EXPECT_FALSE(storage.ReadRecordStream("Missing", record));
  Bytes unit(52);
  EXPECT_TRUE(storage.ReadRecordStream("SystemID", unit));
  EXPECT_EQ(unit, Bytes(52, 9));
}

// ---------------------------------------------------------------------------------------
// Data snapshots

FakeInstrument LiveInstrument(std::size_t historyEntries) {
  FakeInstrument live;
  live.files = {{0, MakeRecord(0, 48)}, {1, MakeRecord(1, 60)}, {6, MakeRecord(6, 160)}};
  // The start and clock code end up in one header word: 4 << 12 is 0x4000, plus 100, which is
  // 0x64, gives the 0x4064 expected after loading.
  live.a2d.captureStart = 100;
  live.a2d.clockCode = 4;
  // Includes both ends of the 16-bit range, so a lost sign or a clamp would show.
  live.a2d.upstream = {1, -2, 32767, -32768};
  live.a2d.downstream = {5, 6, -7, 8};
  // Multiples of 0.5 are exact in a float and no two entries are equal. The tests can compare with
  // == and tell which part of the history was stored.
  for (std::size_t i = 0; i < historyEntries; ++i)
    live.historyBuffer.push_back(static_cast<float>(i) * 0.5f);
  // Three more than the buffer holds, so a snapshot that stored the buffer length in place of the
  // fill count would be caught.
  live.fillCount = static_cast<std::int32_t>(historyEntries) + 3;
  live.dataType = 2;
  return live;
}

TEST(DataSnapshot, RoundTripThroughTheInstrumentDataObject) {
  TempDir dir;
  const fs::path path = dir / "QD_20090302_090503.qfd";
  FakeInstrument live = LiveInstrument(12000);
  // The literal is split before the C because a hex escape takes every hex digit that follows, and
  // \xB0C would be read as one value.
  SnapshotDescription description{39874.5,
                                  "Pump P-4 at 5 \xC2\xB0"
                                  "C"};
  {
    SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kCreate);
    EXPECT_TRUE(storage.WriteRecordStream(kDescriptionStream, description.Encode()));
    WriteInstrumentSnapshot(storage, live);
    storage.Close();
  }

  Streams streams = ReadStreams(path);
  const Bytes& hist = streams["HistData"];
  // A 20-byte header and 4 bytes per float: of 12000 entries 5000 are stored, which makes 20020
  // bytes. The size is asserted because the reads below depend on it.
  ASSERT_EQ(hist.size(), 20u + 4 * 5000);
  EXPECT_EQ(platform::ReadLe32(hist, 0), 5000u);
  // The header keeps the fill count of the live instrument, 12000 + 3, beside the number of
  // entries actually stored.
  EXPECT_EQ(platform::ReadLe32(hist, 4), 12003u);
  EXPECT_EQ(platform::ReadLe32(hist, 8), 2u);
  // Four samples in two directions at 2 bytes each take 16 bytes after the 20-byte header.
  EXPECT_EQ(streams["A2dData"].size(), 20u + 4 * 4);
  EXPECT_EQ(streams["Description"].size(), SnapshotDescription::kBytes);

  FakeInstrument shown;
  SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);
  LoadInstrumentSnapshot(storage, shown);
  EXPECT_EQ(shown.loadedUnitInfo, live.unitInfo);
  // The loader goes through the complete id range, although only three ids have a record in this
  // snapshot.
  EXPECT_EQ(shown.fileLoads, kFileIdCount);
  ASSERT_EQ(shown.loadedFiles.size(), live.files.size());
  for (const auto& [id, record] : live.files)
    EXPECT_EQ(BlockOf(shown.loadedFiles[id]), BlockOf(record));
  EXPECT_EQ(shown.loadedA2dHeader, 0x4064);
  EXPECT_EQ(shown.loadedUp, live.a2d.upstream);
  EXPECT_EQ(shown.loadedDown, live.a2d.downstream);
  ASSERT_TRUE(shown.loadedHistory);
  // The newest entries are the ones kept: indexes 7000 to 11999, with values 3500.0 to 5999.5.
  EXPECT_EQ(*shown.loadedHistory,
            std::vector<float>(live.historyBuffer.end() - 5000, live.historyBuffer.end()));

  std::array<std::uint8_t, SnapshotDescription::kBytes> read{};
  ASSERT_TRUE(storage.ReadRecordStream(kDescriptionStream, read));
  EXPECT_EQ(SnapshotDescription::Decode(read).time, description.time);
  EXPECT_EQ(SnapshotDescription::Decode(read).comment, description.comment);
}

TEST(DataSnapshot, WithoutCaptureThereIsNoA2dStreamAndSmallHistoriesAreKeptWhole) {
  TempDir dir;
  const fs::path path = dir / "d.qfd";
  FakeInstrument live = LiveInstrument(1000);
  // An empty capture is not written as an empty stream; the stream is left out.
  live.a2d = {};
  SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kCreate);
  WriteInstrumentSnapshot(storage, live);
  storage.Close();

  Streams streams = ReadStreams(path);
  EXPECT_EQ(streams.count("A2dData"), 0u);
  EXPECT_EQ(streams["HistData"].size(), 20u + 4 * 1000);

  FakeInstrument shown;
  LoadInstrumentSnapshot(OpenSnapshotStorage(path, SnapshotOpenMode::kRead), shown);
  // Without a stored capture the loader still hands one over: header 0 and 1000 zero samples in
  // each direction. That 1000 is fixed and has nothing to do with the 1000 history entries of this
  // test.
  EXPECT_EQ(shown.loadedA2dHeader, 0);
  EXPECT_EQ(shown.loadedUp, std::vector<std::int16_t>(1000, 0));
  EXPECT_EQ(shown.loadedDown, std::vector<std::int16_t>(1000, 0));
  EXPECT_EQ(shown.loadedHistory, live.historyBuffer);
}

TEST(DataSnapshot, LoadingDamagedCapturesAndHistories) {
  TempDir dir;
  const fs::path written = dir / "written.qfd";
  FakeInstrument live = LiveInstrument(10);
  {
    SnapshotStorage storage = OpenSnapshotStorage(written, SnapshotOpenMode::kCreate);
    WriteInstrumentSnapshot(storage, live);
    storage.Close();
  }
  const Streams base = ReadStreams(written);
  // Returns a function that overwrites only the leading count word and leaves the data behind it
  // as written. It captures by value because it runs after setCount has returned.
  auto setCount = [](const char* stream, std::int32_t count) {
    return
        [=](Streams& s) { platform::WriteLe32(s[stream], 0, static_cast<std::uint32_t>(count)); };
  };
  auto erase = [](const char* stream) { return [=](Streams& s) { s.erase(stream); }; };

  // The expected outcome has three independent parts, since a load can deliver the capture and
  // still raise an exception over the history.
  struct Case {
    const char* what;
    std::function<void(Streams&)> damage;
    std::uint32_t textId;  // of the exception the load raises, 0 for none
    bool capture;          // the stored capture is loaded (else the 1000 zeros)
    bool history;          // a history is handed over
  };
  // Capture damage is tolerated and replaced by zeros; history damage mostly raises. A count of 1
  // << 30 at 4 bytes per sample pair is 2^32, which wraps to 0 in 32-bit arithmetic and would slip
  // past a careless size check. Cutting A2dData to 30 bytes leaves 10 of its 16 sample bytes. An
  // empty HistData loads quietly without a history, while a missing one raises. The count 11 is
  // just one more than the 10 entries stored.
  const std::vector<Case> cases = {
      {"intact", [](Streams&) {}, 0, true, true},
      {"no A2dData", erase("A2dData"), 0, false, true},
      {"A/D count above the stream", setCount("A2dData", 1 << 30), 0, false, true},
      {"A/D count negative", setCount("A2dData", -4), 0, false, true},
      {"A/D header cut", [](Streams& s) { s["A2dData"].resize(10); }, 0, false, true},
      {"A/D samples cut", [](Streams& s) { s["A2dData"].resize(30); }, 0, false, true},
      {"no HistData", erase("HistData"), kTextUnableToOpenFile, true, false},
      {"empty HistData", [](Streams& s) { s["HistData"].clear(); }, 0, true, false},
      {"history count 0", setCount("HistData", 0), kTextInvalidSizeParameter, true, false},
      {"history count above the stream", setCount("HistData", 11), kTextInvalidDataInFile, true,
       false},
      {"history count negative", setCount("HistData", -1), kTextInvalidDataInFile, true, false},
  };
  const fs::path path = dir / "damaged.qfd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy, so the effects do not add up.
    Streams streams = base;
    c.damage(streams);
    WriteStreams(path, streams);
    FakeInstrument shown;
    const SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);
    EXPECT_EQ(RaisedTextId([&] { LoadInstrumentSnapshot(storage, shown); }), c.textId);
    // Unit information, files and capture are in place whatever the history step does.
    EXPECT_EQ(shown.loadedUnitInfo, live.unitInfo);
    EXPECT_EQ(shown.loadedFiles.size(), live.files.size());
    EXPECT_EQ(shown.loadedA2dHeader, c.capture ? 0x4064 : 0);
    EXPECT_EQ(shown.loadedUp, c.capture ? live.a2d.upstream : std::vector<std::int16_t>(1000, 0));
    EXPECT_EQ(shown.loadedHistory.has_value(), c.history);
    if (c.history) {
      EXPECT_EQ(*shown.loadedHistory, live.historyBuffer);
    }
  }

  // A unit information this program cannot read changes nothing at all.
  Streams streams = base;
  // Generation 3 is refused as in the configuration files, and this has to happen before anything
  // is handed to the instrument.
  streams["SystemID"] = UnitInfoBytes(MakeUnitInfo(3));
  WriteStreams(path, streams);
  FakeInstrument shown;
  EXPECT_EQ(RaisedTextId([&] {
              LoadInstrumentSnapshot(OpenSnapshotStorage(path, SnapshotOpenMode::kRead), shown);
            }),
            kTextInvalidDataInFile);
  EXPECT_FALSE(shown.loadedUnitInfo);
  EXPECT_EQ(shown.fileLoads, 0);
  // Not even the zero capture that stands in for a missing A2dData stream has been delivered.
  EXPECT_FALSE(shown.loadedA2dHeader);
}

// ---------------------------------------------------------------------------------------
// Description record

TEST(DescriptionRecord, CommentIsCutToTheFieldAndReadWithinIt) {
  const std::string smiley = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  struct Case {
    const char* what;
    std::string comment;
    std::string stored;
  };
  // The field has 256 UTF-16 units, and one is kept for the terminator. After 254 letters the pair
  // would fill units 254 and 255 and leave no room for it; cutting at 255 would split the pair, so
  // the whole character goes. After 253 letters the pair ends exactly at 255 units and only the y
  // is lost.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"short", "Tank 3, no flow", "Tank 3, no flow"},
      {"255 characters", std::string(255, 'x'), std::string(255, 'x')},
      {"300 characters", std::string(300, 'x'), std::string(255, 'x')},
      {"pair across the end", std::string(254, 'x') + smiley, std::string(254, 'x')},
      {"pair before the end", std::string(253, 'x') + smiley + "y", std::string(253, 'x') + smiley},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = SnapshotDescription{39874.378506944444, c.comment}.Encode();
    // The time occupies the first 8 bytes as a little-endian double. It is reassembled from two
    // 32-bit words and has to match exactly, without a tolerance.
    EXPECT_EQ(std::bit_cast<double>(static_cast<std::uint64_t>(platform::ReadLe32(bytes, 0)) |
                                    static_cast<std::uint64_t>(platform::ReadLe32(bytes, 4)) << 32),
              39874.378506944444);
    const std::u16string units = platform::Utf8ToUtf16(c.stored);
    // Runs over the entire field, so the units behind the comment have to be zero too.
    for (std::size_t i = 0; i < SnapshotDescription::kCommentUnits; ++i)
      ASSERT_EQ(platform::ReadLe16(bytes, 8 + 2 * i), i < units.size() ? units[i] : 0) << i;
    EXPECT_EQ(SnapshotDescription::Decode(bytes).comment, c.stored);
    // Now applies the same cut when the description is made, so its comment already equals what a
    // later Decode returns.
    EXPECT_EQ(SnapshotDescription::Now(c.comment).comment, c.stored);
  }

  // Written elsewhere without a terminator: the comment stops at the end of the field.
  std::array<std::uint8_t, SnapshotDescription::kBytes> full{};
  // Sets only the low byte of each unit; the high bytes are zero from the initialization, so every
  // unit reads as a z. The result is 256 characters, one more than Encode would store.
  for (std::size_t i = 8; i < full.size(); i += 2) full[i] = 'z';
  EXPECT_EQ(SnapshotDescription::Decode(full).comment, std::string(256, 'z'));
}

}  // namespace
