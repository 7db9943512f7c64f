#include "config/snapshot_file.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "config/snapshot_records.h"
#include "platform/byte_codec.h"
#include "toolkit/id_exception.h"

namespace {

using platform::CompoundStream;

// A file set is made with the generation its unit information names, and a generation
// above the newest one would end the program as an unknown instrument does: a file that
// names one is refused instead. Firmware before 2005.1215 is generation 1 whatever the
// word says.
void CheckReadableGeneration(const UnitInfo& unitInfo) {
  constexpr std::uint32_t kFirstGeneration2Date = (2005u << 16) + 1215u;
  if (unitInfo.FirmwareDate() >= kFirstGeneration2Date &&
      unitInfo.DataFileVersion() > kNewestFileGeneration)
    throw IdException(kTextInvalidDataInFile, "unit information of an unknown file generation");
}

// The unit information of "SystemID"; nothing when the stream is missing or short.
std::optional<UnitInfo> ReadUnitInfo(const SnapshotStorage& storage) {
  std::array<std::uint8_t, UnitInfo::kBytes> bytes{};
  if (!storage.ReadRecordStream(kSystemIdStream, bytes)) return std::nullopt;
  return UnitInfo(bytes);
}

// The bytes a stream still holds after its header.
std::size_t BytesAfter(const CompoundStream& stream, std::size_t header) {
  const std::uint64_t size = stream.Size();
  return size > header ? static_cast<std::size_t>(size - header) : 0;
}

struct A2dSamples {
  std::uint16_t header = 0;
  std::vector<std::int16_t> upstream;
  std::vector<std::int16_t> downstream;
};

// The capture of "A2dData", or nothing when it is missing, short or claims more samples
// than it holds.
std::optional<A2dSamples> ReadA2dStream(const SnapshotStorage& storage) {
  try {
    CompoundStream stream = storage.OpenStream(kA2dDataStream);
    std::array<std::uint8_t, A2dStreamHeader::kBytes> headerBytes{};
    if (ReadStreamBytes(stream, headerBytes) != headerBytes.size()) return std::nullopt;
    const A2dStreamHeader header = A2dStreamHeader::Decode(headerBytes);
    if (header.count <= 0) return std::nullopt;
    const auto count = static_cast<std::size_t>(header.count);
    if (count > BytesAfter(stream, A2dStreamHeader::kBytes) / 4) return std::nullopt;
    std::vector<std::uint8_t> raw(4 * count);
    if (ReadStreamBytes(stream, raw) != raw.size()) return std::nullopt;
    A2dSamples samples;
    samples.header =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(header.clockCode) * 4096u +
                                   static_cast<std::uint32_t>(header.captureStart));
    samples.upstream.resize(count);
    samples.downstream.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      samples.upstream[i] = static_cast<std::int16_t>(platform::ReadLe16(raw, 2 * i));
      samples.downstream[i] = static_cast<std::int16_t>(platform::ReadLe16(raw, 2 * (count + i)));
    }
    return samples;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void WriteA2dStream(SnapshotStorage& storage, const A2dCapture& capture) {
  const std::size_t count = capture.upstream.size();
  A2dStreamHeader header;
  header.count = static_cast<std::int32_t>(count);
  header.captureStart = capture.captureStart;
  header.clockCode = capture.clockCode;
  std::vector<std::uint8_t> samples(4 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int16_t down = i < capture.downstream.size() ? capture.downstream[i] : 0;
    platform::WriteLe16(samples, 2 * i, static_cast<std::uint16_t>(capture.upstream[i]));
    platform::WriteLe16(samples, 2 * (count + i), static_cast<std::uint16_t>(down));
  }
  CompoundStream stream = storage.CreateStream(kA2dDataStream);
  WriteStreamBytes(stream, header.Encode());
  WriteStreamBytes(stream, samples);
}

void WriteHistStream(SnapshotStorage& storage, const HistorySnapshot& history) {
  // Never more than the limit, and then the newest.
  const std::size_t count =
      std::min(history.values.size(), static_cast<std::size_t>(kSnapshotHistoryLimit));
  const std::size_t first = history.values.size() - count;
  HistStreamHeader header;
  header.count = static_cast<std::int32_t>(count);
  header.fillCount = history.fillCount;
  header.dataType = history.dataType;
  std::vector<std::uint8_t> values(4 * count);
  for (std::size_t i = 0; i < count; ++i) {
    platform::WriteLe32(values, 4 * i, std::bit_cast<std::uint32_t>(history.values[first + i]));
  }
  CompoundStream stream = storage.CreateStream(kHistDataStream);
  WriteStreamBytes(stream, header.Encode());
  WriteStreamBytes(stream, values);
}

void LoadHistStream(const SnapshotStorage& storage, IInstrumentSnapshotData& data) {
  CompoundStream stream = storage.OpenStream(kHistDataStream);
  std::array<std::uint8_t, HistStreamHeader::kBytes> headerBytes{};
  if (ReadStreamBytes(stream, headerBytes) == 0) return;
  const HistStreamHeader header = HistStreamHeader::Decode(headerBytes);
  if (header.count < 0 ||
      static_cast<std::size_t>(header.count) > BytesAfter(stream, HistStreamHeader::kBytes) / 4)
    throw IdException(kTextInvalidDataInFile, "history count larger than its stream");
  std::vector<std::uint8_t> raw(4 * static_cast<std::size_t>(header.count));
  ReadStreamBytes(stream, raw);  // a count of 0 raises here
  std::vector<float> values(raw.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = std::bit_cast<float>(platform::ReadLe32(raw, 4 * i));
  }
  data.LoadHistory(values);
}

}  // namespace

UnitInfo DefaultSnapshotUnitInfo() {
  std::array<std::uint8_t, UnitInfo::kBytes> bytes{};
  platform::WriteLe16(bytes, 12, 2005);
  platform::WriteLe16(bytes, 14, 1011);
  return UnitInfo(bytes);
}

void WriteFileSetSnapshot(SnapshotStorage& storage, CQuorinFileMgr& set) {
  storage.WriteRecordStream(kSystemIdStream, set.UnitInfoBytes());
  for (int id = 0; id < kFileIdCount; ++id) storage.WriteFileStream(set.GetRecord(id).get());
}

QuorinFileMgrPtr ReadFileSetSnapshot(const SnapshotStorage& storage) {
  const UnitInfo unitInfo = ReadUnitInfo(storage).value_or(DefaultSnapshotUnitInfo());
  CheckReadableGeneration(unitInfo);
  QuorinFileMgrPtr set = CQuorinFileMgr::CreateFileMgr(unitInfo.Bytes());
  bool anyFile = false;
  for (int id = 0; id < kFileIdCount; ++id) {
    FlashFileRecordPtr record = storage.ReadFileStream(id);
    anyFile = anyFile || record != nullptr;
    set->SetRecord(id, std::move(record));
  }
  // A compound file without a single instrument file is not a configuration (a code file
  // renamed, say): loading it as an empty one would erase the instrument's files.
  if (!anyFile)
    throw IdException(kTextInvalidDataInFile, "not a configuration file: no instrument file in it");
  return set;
}

void WriteInstrumentSnapshot(SnapshotStorage& storage, IInstrumentSnapshotData& data) {
  storage.WriteRecordStream(kSystemIdStream, data.SnapshotUnitInfo().Bytes());
  for (int id = 0; id < kFileIdCount; ++id) storage.WriteFileStream(data.SnapshotFile(id).get());
  const A2dCapture capture = data.SnapshotA2d();
  if (!capture.upstream.empty()) WriteA2dStream(storage, capture);
  const HistorySnapshot history = data.SnapshotHistory(kSnapshotHistoryLimit);
  if (!history.values.empty()) WriteHistStream(storage, history);
}

void LoadInstrumentSnapshot(const SnapshotStorage& storage, IInstrumentSnapshotData& data) {
  if (const std::optional<UnitInfo> unitInfo = ReadUnitInfo(storage)) {
    CheckReadableGeneration(*unitInfo);
    data.LoadUnitInfo(*unitInfo);
  }
  for (int id = 0; id < kFileIdCount; ++id) data.LoadFile(id, storage.ReadFileStream(id));

  if (std::optional<A2dSamples> samples = ReadA2dStream(storage)) {
    data.LoadA2d(samples->header, samples->upstream, samples->downstream);
  } else {
    const std::vector<std::int16_t> zeros(kSnapshotEmptyA2dSamples, 0);
    data.LoadA2d(0, zeros, zeros);
  }
  LoadHistStream(storage, data);
}

namespace {

// A failure inside a file names that file; an "Invalid data in file" says what was wrong.
template <class Action>
auto AboutFile(const std::filesystem::path& path, Action action) {
  try {
    return action();
  } catch (IdException& error) {
    error.WithFile(path.string(), error.TextId() == kTextInvalidDataInFile ? error.what() : "");
    throw;
  }
}

}  // namespace

void SaveFileSetSnapshot(const std::filesystem::path& path, CQuorinFileMgr& set) {
  AboutFile(path, [&] {
    SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kCreate);
    WriteFileSetSnapshot(storage, set);
    storage.Close();
  });
}

QuorinFileMgrPtr LoadFileSetSnapshot(const std::filesystem::path& path) {
  return AboutFile(path, [&] {
    const SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);
    return ReadFileSetSnapshot(storage);
  });
}
