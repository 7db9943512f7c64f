// Snapshot files between this program and others: an independent reader (python3-olefile)
// sees in our files the streams and bytes we meant, and our reader takes files that other
// compliant writers lay out differently.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/snapshot_file.h"
#include "config/snapshot_records.h"
#include "platform/byte_codec.h"
#include "platform/tests/support/temp_dir.h"
#include "support/compound_file_builder.h"
#include "support/fake_instrument_data.h"
#include "support/test_records.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Streams = std::map<std::string, Bytes>;

constexpr const char* kPython = "/usr/bin/python3";

// Returns true only when the shell finds the interpreter and the import works, so a missing Python
// and a missing module both give false. The path is the same as kPython and has to change with it.
bool HaveOlefile() {
  return std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0;
}

// What olefile reads from a file: the header's numbers and every element with its bytes.
struct OlefileView {
  std::map<std::string, long> header;
  Streams streams;
  std::vector<std::string> storages;
};

OlefileView ReadWithOlefile(const TempDir& dir, const fs::path& file) {
  const fs::path script = dir / "list.py";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before popen starts the interpreter. It prints one element per line, with a dash for an empty
  // stream.
  std::ofstream(script) << R"(import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
print("major", ole.dll_version)
print("sector", ole.sector_size)
print("mini", ole.mini_sector_size)
print("cutoff", ole.mini_stream_cutoff_size)
for path in ole.listdir(streams=True, storages=False):
    print("stream", "/".join(path), ole.openstream(path).read().hex() or "-")
for path in ole.listdir(streams=False, storages=True):
    print("storage", "/".join(path))
)";
  OlefileView view;
  // Error output joins the normal output, so a Python traceback shows up in the failure text of
  // the exit status check.
  const std::string command =
      std::string(kPython) + " " + script.string() + " " + file.string() + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  // The empty view makes the caller's header.at throw, which fails the test instead of passing
  // unnoticed.
  if (!pipe) return view;
  std::string output;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  EXPECT_EQ(::pclose(pipe), 0) << output;
  std::istringstream lines(output);
  for (std::string kind, name; lines >> kind >> name;) {
    if (kind == "stream") {
      std::string hex;
      lines >> hex;
      Bytes& bytes = view.streams[name];
      // Two hex digits make one byte: 0aff gives 0x0A, 0xFF. The dash is needed because, with no
      // token at all for an empty stream, the next line's first word would be read as hex.
      for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    } else if (kind == "storage") {
      view.storages.push_back(name);
    } else {
      view.header[kind] = std::stol(name);
    }
  }
  return view;
}

// The bytes of each stream, composed here from the format's layouts.
Bytes FileStreamBytes(const FlashFileRecordPtr& record) {
  const Bytes block = BlockOf(record);
  // A twelve-byte header: four tag letters, the file id at 4 and the block's size at 8. The zeros
  // reserve the room that WriteLe32 then fills in place.
  Bytes out = {'Q', 'F', 'L', 'E', 0, 0, 0, 0, 0, 0, 0, 0};
  platform::WriteLe32(out, 4, static_cast<std::uint32_t>(record->FileId()));
  platform::WriteLe32(out, 8, static_cast<std::uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

// The three numbers fill bytes 0 to 11, low byte first, and bytes 12 to 19 stay zero.
Bytes CountHeader(std::int32_t a, std::int32_t b, std::int32_t c) {
  Bytes out(20, 0);
  platform::WriteLe32(out, 0, static_cast<std::uint32_t>(a));
  platform::WriteLe32(out, 4, static_cast<std::uint32_t>(b));
  platform::WriteLe32(out, 8, static_cast<std::uint32_t>(c));
  return out;
}

// Low byte first: -2 is 0xFFFE and is stored as FE FF.
void Append16(Bytes& out, std::int16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
}

// Shifting the bit pattern gives little-endian order on any host: 0.5f is 0x3F000000 and is stored
// as 00 00 00 3F.
void AppendFloat(Bytes& out, float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// A data object with a little of everything a data snapshot keeps.
FakeInstrument StoredInstrument() {
  FakeInstrument data;
  // The sizes lie on both sides of the 4096-byte cutoff, so storage in mini sectors and in regular
  // sectors are both exercised.
  data.files = {{0, MakeRecord(0, 48)}, {6, MakeRecord(6, 160)}, {12, MakeRecord(12, 6000)}};
  data.a2d = {100, 4, {1, -2, 3}, {-4, 5, -6}};
  data.historyBuffer = {0.5f, -1.25f, 3.0f};
  // Differs from the three values in the buffer, so a writer that mixed up the two counts would be
  // caught.
  data.fillCount = 7;
  data.dataType = 2;
  return data;
}

// Every stream of a data snapshot of `data`, as the format lays it out.
Streams ExpectedDataSnapshot(FakeInstrument& data, const SnapshotDescription& description) {
  Streams s;
  s["SystemID"] = Bytes(data.unitInfo.Bytes().begin(), data.unitInfo.Bytes().end());
  for (const auto& [id, record] : data.files) s[FileStreamName(id)] = FileStreamBytes(record);
  // The number of samples per direction, then the capture's 100 and 4. With 3 + 3 samples of two
  // bytes each the stream has 20 + 12 = 32 bytes.
  Bytes a2d = CountHeader(3, 100, 4);
  for (std::int16_t v : data.a2d.upstream) Append16(a2d, v);
  for (std::int16_t v : data.a2d.downstream) Append16(a2d, v);
  s["A2dData"] = a2d;
  Bytes hist = CountHeader(3, 7, 2);
  for (float v : data.historyBuffer) AppendFloat(hist, v);
  s["HistData"] = hist;
  // Eight bytes of time, then 512 bytes for 256 two-byte characters; the part after the comment
  // stays zero.
  Bytes desc(520, 0);
  const auto bits = std::bit_cast<std::uint64_t>(description.time);
  platform::WriteLe32(desc, 0, static_cast<std::uint32_t>(bits));
  platform::WriteLe32(desc, 4, static_cast<std::uint32_t>(bits >> 32));
  for (std::size_t i = 0; i < description.comment.size(); ++i)
    desc[8 + 2 * i] = static_cast<std::uint8_t>(description.comment[i]);  // ASCII here
  s["Description"] = desc;
  return s;
}

TEST(SnapshotInterchange, IndependentReaderSeesOurStreamsAndBytes) {
  if (!HaveOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
  TempDir dir;
  FakeInstrument data = StoredInstrument();
  const SnapshotDescription description{39874.37850694444, "Line 2 after cleaning"};
  const fs::path dataPath = dir / "QD_20090302_090503.qfd";
  {
    // The storage is closed and its life ends with this block, so the file is finished before
    // another program opens it.
    SnapshotStorage storage = OpenSnapshotStorage(dataPath, SnapshotOpenMode::kCreate);
    storage.WriteRecordStream(kDescriptionStream, description.Encode());
    WriteInstrumentSnapshot(storage, data);
    storage.Close();
  }
  QuorinFileMgrPtr set = CQuorinFileMgr::CreateFileMgr(data.unitInfo.Bytes());
  for (const auto& [id, record] : data.files) set->SetRecord(id, record);
  const fs::path configPath = dir / "config.qfd";
  SaveFileSetSnapshot(configPath, *set);

  Streams expectedData = ExpectedDataSnapshot(data, description);
  Streams expectedConfig;
  // The configuration file is expected to hold just these four, with the same bytes as in the data
  // snapshot; A2dData, HistData and Description must be absent from it.
  for (const char* name : {"SystemID", "QuorinFile_0", "QuorinFile_6", "QuorinFile_12"})
    expectedConfig[name] = expectedData[name];

  for (const auto& [path, expected] :
       {std::pair{dataPath, expectedData}, std::pair{configPath, expectedConfig}}) {
    SCOPED_TRACE(path.filename().string());
    const OlefileView view = ReadWithOlefile(dir, path);
    EXPECT_EQ(view.header.at("major"), 3);
    EXPECT_EQ(view.header.at("sector"), 512);
    EXPECT_EQ(view.header.at("mini"), 64);
    EXPECT_EQ(view.header.at("cutoff"), 4096);
    EXPECT_TRUE(view.storages.empty());
    // Compares whole maps, so an extra or missing stream fails as well as a wrong byte.
    EXPECT_EQ(view.streams, expected);
  }
}

// Files as other writers lay them out: each reads as the same configuration and the same
// data snapshot.
TEST(SnapshotInterchange, ReaderTakesOtherCompliantLayouts) {
  TempDir dir;
  FakeInstrument data = StoredInstrument();
  const SnapshotDescription description{40000.25, "Foreign writer"};
  Streams streams = ExpectedDataSnapshot(data, description);
  streams["Unrelated"] = Bytes(700, 0xAB);  // streams we do not know are passed over
  std::vector<BuilderStream> content;
  for (const auto& [name, bytes] : streams) content.push_back({name, bytes});

  struct Case {
    const char* what;
    BuilderLayout layout;
  };
  // The layout numbers are sector shift, free sectors, unused directory entries and lower-case
  // names; the last case combines all the variations.
  const std::vector<Case> cases = {
      {"version 3", {}},
      {"free sectors and unused entries", {9, 5, 6, false}},
      {"names in lower case", {9, 0, 0, true}},
      {"version 4", {12, 0, 0, false}},
      {"version 4, all of it", {12, 3, 9, true}},
  };
  // Asked once, since each call starts an interpreter. Without olefile only the check of the
  // fixture is dropped; our own reader is still tested.
  const bool olefile = HaveOlefile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir / "foreign.qfd";
    std::ofstream(path, std::ios::binary) << CompoundFileBuilder::Build(content, c.layout);
    if (olefile) {  // the fixture itself is a file other readers take
      const OlefileView view = ReadWithOlefile(dir, path);
      EXPECT_EQ(view.header.at("major"), c.layout.sectorShift == 12 ? 4 : 3);
      EXPECT_EQ(view.header.at("sector"), 1 << c.layout.sectorShift);
      // Only the count is compared, because two of the cases store the names in lower case.
      EXPECT_EQ(view.streams.size(), streams.size());
    }

    QuorinFileMgrPtr set = LoadFileSetSnapshot(path);
    EXPECT_EQ(Bytes(set->UnitInfoBytes().begin(), set->UnitInfoBytes().end()), streams["SystemID"]);
    for (int id = 0; id < kFileIdCount; ++id) {
      // Ids 0, 6 and 12 must come back with their blocks and the other ids must stay null, so a
      // record filed under a wrong id fails too.
      if (data.files.count(id)) {
        ASSERT_NE(set->GetRecord(id), nullptr) << id;
        EXPECT_EQ(BlockOf(set->GetRecord(id)), BlockOf(data.files[id])) << id;
      } else {
        EXPECT_EQ(set->GetRecord(id), nullptr) << id;
      }
    }

    FakeInstrument shown;
    const SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);
    LoadInstrumentSnapshot(storage, shown);
    EXPECT_EQ(shown.loadedFiles.size(), data.files.size());
    // The header word packs the capture's 100 and 4: 0x64 is 100, and 4 << 12 is 0x4000.
    EXPECT_EQ(shown.loadedA2dHeader, 0x4064);
    EXPECT_EQ(shown.loadedUp, data.a2d.upstream);
    EXPECT_EQ(shown.loadedDown, data.a2d.downstream);
    EXPECT_EQ(shown.loadedHistory, data.historyBuffer);
    std::array<std::uint8_t, SnapshotDescription::kBytes> read{};
    ASSERT_TRUE(storage.ReadRecordStream(kDescriptionStream, read));
    EXPECT_EQ(SnapshotDescription::Decode(read).comment, description.comment);
  }
}

}  // namespace
