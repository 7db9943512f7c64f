// Compound files (the container of snapshot and code files) read from disk: every storage
// and stream is opened and read, and a file that opens for writing must come back element
// for element, byte for byte, after a save.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/compound_file.h"
#include "platform/text.h"
#include "support/fuzz_check.h"
#include "support/scratch_file.h"

namespace {

using platform::CompoundEntry;
using platform::CompoundEntryType;
using platform::CompoundFile;
using platform::CompoundStorage;
using platform::CompoundStream;

// What a walk saw: each element's path, kind, whether it was damaged, and its bytes.
struct Seen {
  std::string path;
  CompoundEntryType type;
  bool damaged;
  std::vector<std::uint8_t> bytes;
  bool operator==(const Seen&) const = default;
};

bool IsKnownOpenFailure(HRESULT hr) {
  return hr == STG_E_INVALIDHEADER || hr == STG_E_DOCFILECORRUPT ||
         hr == STG_E_INSUFFICIENTMEMORY || hr == STG_E_READFAULT;
}

// A name the handles can ask for; the directory may list others.
bool IsAskableName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\:!") == std::string::npos;
}

void ReadStream(const CompoundStorage& dir, const CompoundEntry& entry, Seen& seen) {
  CompoundStream stream;
  const HRESULT hr = dir.OpenStream(entry.name, stream);
  if (hr == STG_E_INVALIDNAME)
    return FUZZ_CHECK(!IsAskableName(entry.name) || entry.name.size() > 31);
  if (entry.damaged) return FUZZ_CHECK(hr == STG_E_DOCFILECORRUPT);
  FUZZ_CHECK(hr == S_OK);
  FUZZ_CHECK(stream.Size() == entry.size);
  FUZZ_CHECK(stream.ReadAll(seen.bytes) == S_OK);
  FUZZ_CHECK(seen.bytes.size() == entry.size);
  // Piecewise reads give the same bytes and stop at the end.
  std::vector<std::uint8_t> pieces;
  std::uint8_t chunk[97];
  for (;;) {
    std::size_t read = 0;
    FUZZ_CHECK(stream.Read(chunk, sizeof chunk, &read) == S_OK);
    if (read == 0) break;
    pieces.insert(pieces.end(), chunk, chunk + read);
  }
  FUZZ_CHECK(pieces == seen.bytes);
  FUZZ_CHECK(stream.Seek(entry.size + 5) == S_OK);
  std::size_t read = 1;
  FUZZ_CHECK(stream.Read(chunk, sizeof chunk, &read) == S_OK && read == 0);
}

// Whether another element of the storage has the same name: a damaged directory may hold
// two, and a name then opens only one of them.
bool IsSharedName(const std::vector<CompoundEntry>& entries, const CompoundEntry& entry) {
  return std::count_if(entries.begin(), entries.end(), [&](const CompoundEntry& other) {
           return platform::EqualsNoCase(other.name, entry.name);
         }) > 1;
}

void Walk(const CompoundStorage& dir, const std::string& path, std::vector<Seen>& out,
          int depth = 0) {
  const std::vector<CompoundEntry> entries = dir.Children();
  for (const CompoundEntry& entry : entries) {
    Seen seen{path + "/" + entry.name, entry.type, entry.damaged, {}};
    if (IsSharedName(entries, entry)) {
      out.push_back(std::move(seen));
      continue;
    }
    if (entry.type == CompoundEntryType::kStream) {
      ReadStream(dir, entry, seen);
      out.push_back(std::move(seen));
      continue;
    }
    CompoundStorage child;
    const HRESULT hr = dir.OpenStorage(entry.name, child);
    out.push_back(seen);
    if (hr == STG_E_INVALIDNAME) {
      FUZZ_CHECK(!IsAskableName(entry.name) || entry.name.size() > 31);
    } else {
      FUZZ_CHECK(hr == S_OK);
      // Storages nest no deeper than the directory has entries.
      FUZZ_CHECK(depth < 4096);
      Walk(child, seen.path, out, depth + 1);
    }
  }
}

// Whether the root's directory entry names a child: read from the header's first
// directory sector, without the reader under test.
bool RootNamesChild(const std::uint8_t* data, std::size_t size) {
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16) |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
  };
  if (size < 512) return false;
  const unsigned shift = data[0x1E];
  if (shift != 9 && shift != 12) return false;
  const std::uint64_t root = (std::uint64_t{u32(0x30)} + 1) << shift;
  const std::uint32_t child = root + 128 <= size ? u32(root + 0x4C) : 0;
  return child != 0 && child < 0xFFFFFFFAu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::WriteScratchFile("input.cfb", {data, size});
  std::unique_ptr<CompoundFile> file;
  HRESULT hr = CompoundFile::Open(path, CompoundFile::Mode::kRead, file);
  if (FAILED(hr)) {
    FUZZ_CHECK(IsKnownOpenFailure(hr));
    FUZZ_CHECK(file == nullptr);
    return 0;
  }
  std::vector<Seen> before;
  Walk(file->Root(), "", before);
  file.reset();

  // Opened for writing only when nothing would be lost: then a save works and keeps it all.
  hr = CompoundFile::Open(path, CompoundFile::Mode::kReadWrite, file);
  if (FAILED(hr)) return 0;
  for (const Seen& seen : before) FUZZ_CHECK(!seen.damaged);
  // An intact file whose root has a child cannot read as empty: a save would lose it all.
  if (RootNamesChild(data, size)) FUZZ_CHECK(!before.empty());
  FUZZ_CHECK(file->Commit() == S_OK);
  file.reset();
  FUZZ_CHECK(CompoundFile::Open(path, CompoundFile::Mode::kRead, file) == S_OK);
  std::vector<Seen> after;
  Walk(file->Root(), "", after);
  FUZZ_CHECK(after == before);
  return 0;
}
