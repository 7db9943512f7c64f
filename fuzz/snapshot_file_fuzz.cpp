// Snapshot and configuration files (.qfd) as they come from disk, read both ways the
// program reads them: as a configuration (a file set) and as a data snapshot handed to the
// instrument data object. Whatever loads must save and load again unchanged, and a file of
// an instrument generation this program cannot speak must be refused, never acted on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "comm/hresult_error.h"
#include "comm/quorin_file_mgr.h"
#include "config/snapshot_file.h"
#include "config/snapshot_records.h"
#include "config/snapshot_storage.h"
#include "platform/text.h"
#include "support/fuzz_check.h"
#include "support/scratch_file.h"
#include "toolkit/id_exception.h"

namespace {

// The data object as a data snapshot sees it: a load fills it, a save hands it back.
class SnapshotTarget : public IInstrumentSnapshotData {
 public:
  UnitInfo unitInfo;
  std::map<int, std::vector<std::uint8_t>> files;
  std::optional<std::uint16_t> a2dHeader;
  std::vector<std::int16_t> upstream, downstream;
  std::vector<float> history;

  UnitInfo SnapshotUnitInfo() override { return unitInfo; }
  FlashFileRecordPtr SnapshotFile(int id) override {
    auto it = files.find(id);
    return it == files.end() ? nullptr : std::make_shared<FlashFileRecord>(it->second);
  }
  A2dCapture SnapshotA2d() override {
    A2dCapture capture;
    capture.captureStart = a2dHeader.value_or(0) & 0xFFF;
    capture.clockCode = a2dHeader.value_or(0) >> 12;
    capture.upstream = upstream;
    capture.downstream = downstream;
    return capture;
  }
  // The history buffer is never empty (it hands out its capacity, filled or not): one
  // zero entry stands for the buffer of a load that brought no history.
  HistorySnapshot SnapshotHistory(int maximum) override {
    HistorySnapshot snapshot{static_cast<std::int32_t>(history.size()), 1, history};
    if (snapshot.values.empty()) snapshot.values.push_back(0.0f);
    if (static_cast<std::size_t>(maximum) < history.size())
      snapshot.values.assign(history.end() - maximum, history.end());
    return snapshot;
  }

  void LoadUnitInfo(const UnitInfo& info) override { unitInfo = info; }
  void LoadFile(int id, FlashFileRecordPtr record) override {
    FUZZ_CHECK(id >= 0 && id < kFileIdCount);
    if (!record) return;
    FUZZ_CHECK(IsValidFileRecord(record.get()) && record->FileId() == id);
    const auto block = FileRecordBlock(record.get());
    files[id].assign(block.begin(), block.end());
  }
  void LoadA2d(std::uint16_t header, std::span<const std::int16_t> up,
               std::span<const std::int16_t> down) override {
    FUZZ_CHECK(up.size() == down.size() && !up.empty());
    a2dHeader = header;
    upstream.assign(up.begin(), up.end());
    downstream.assign(down.begin(), down.end());
  }
  void LoadHistory(std::span<const float> values) override {
    history.assign(values.begin(), values.end());
  }
};

std::vector<std::uint8_t> Block(const FlashFileRecordPtr& record) {
  const auto block = FileRecordBlock(record.get());
  return {block.begin(), block.end()};
}

// A configuration file: the file set, saved and loaded again, and read as the plug-ins do.
void ReadAsConfiguration(const std::filesystem::path& path) {
  QuorinFileMgrPtr set;
  try {
    set = LoadFileSetSnapshot(path);
  } catch (const IdException&) {
    return;
  }
  for (int id = 0; id < kFileIdCount; ++id) {
    const FlashFileRecordPtr record = set->GetRecord(id);
    if (record) FUZZ_CHECK(IsValidFileRecord(record.get()) && record->FileId() == id);
  }
  const auto copy = fuzz::ScratchDir() / "saved.qfd";
  SaveFileSetSnapshot(copy, *set);
  const QuorinFileMgrPtr again = LoadFileSetSnapshot(copy);
  FUZZ_CHECK(again->UnitInfoBytes() == set->UnitInfoBytes());
  for (int id = 0; id < kFileIdCount; ++id)
    FUZZ_CHECK(Block(again->GetRecord(id)) == Block(set->GetRecord(id)));

  // A file in a version the set's layout does not hold raises E_FAIL when read; any
  // other failure is not the readers' to give.
  std::vector<std::uint8_t> buffer(8300);
  const auto read = [&](auto reader) {
    try {
      reader();
    } catch (const HResultError& error) {
      FUZZ_CHECK(error.Result() == E_FAIL);
    }
  };
  read([&] { set->ReadFile(kSysAuxConfigFile, buffer.data()); });
  read([&] { set->ReadFile(kSysAuxConfigV1File, buffer.data()); });
  read([&] { set->ReadFile(kHrdwrCfgFile, buffer.data()); });
  read([&] { set->ReadFile(kSysParamFile, buffer.data()); });
  read([&] { set->ReadFile(kLinearTableFile, buffer.data(), buffer.size()); });
  read([&] { set->NeedsRestart(10); });
  set->CloneFileMgr();
}

// A data snapshot: loaded into the data object, saved from it, loaded again.
void ReadAsDataSnapshot(const std::filesystem::path& path) {
  SnapshotTarget first;
  try {
    const SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);
    std::array<std::uint8_t, SnapshotDescription::kBytes> record{};
    if (storage.ReadRecordStream(kDescriptionStream, record)) {
      const SnapshotDescription description = SnapshotDescription::Decode(record);
      const SnapshotDescription again = SnapshotDescription::Decode(description.Encode());
      FUZZ_CHECK(again.comment == platform::Utf16ToUtf8(CutUtf16(description.comment, 255)));
    }
    LoadInstrumentSnapshot(storage, first);
  } catch (const IdException&) {
    return;
  }
  const auto copy = fuzz::ScratchDir() / "saved.qfd";
  {
    SnapshotStorage storage = OpenSnapshotStorage(copy, SnapshotOpenMode::kCreate);
    WriteInstrumentSnapshot(storage, first);
    storage.Close();
  }
  SnapshotTarget second;
  LoadInstrumentSnapshot(OpenSnapshotStorage(copy, SnapshotOpenMode::kRead), second);
  FUZZ_CHECK(second.unitInfo == first.unitInfo);
  FUZZ_CHECK(second.files == first.files);
  FUZZ_CHECK(second.a2dHeader == first.a2dHeader);
  FUZZ_CHECK(second.upstream == first.upstream && second.downstream == first.downstream);
  if (first.history.empty()) return;
  const std::size_t kept = std::min<std::size_t>(first.history.size(), kSnapshotHistoryLimit);
  FUZZ_CHECK(second.history.size() == kept);
  for (std::size_t i = 0; i < kept; ++i) {
    const float a = second.history[i], b = first.history[first.history.size() - kept + i];
    FUZZ_CHECK(std::memcmp(&a, &b, sizeof a) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Reached only if a file of an unknown generation got as far as making a file set.
  SetUnsupportedGenerationHandler(
      [] { fuzz::CheckFailed("unknown generation acted on", __FILE__, __LINE__); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::WriteScratchFile("input.qfd", {data, size});
  ReadAsConfiguration(path);
  ReadAsDataSnapshot(path);
  return 0;
}
