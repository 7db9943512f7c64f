/*
 * Writes compound files, reads them back, and then damages them on purpose. A fixed sample tree of
 * paths and generated bytes is the reference: helpers write it through storages and streams,
 * commit it, and collect what a reopened file holds for comparison. A second reader, the Python
 * olefile module, checks the layout independently when it is installed. For the damage tests a
 * small raw view finds structures by their offsets in the file, and a table pairs each change with
 * the result that opening must give. Changes live in the open file object until Commit, so helpers
 * that write must commit before anything reads the path.
 */
#include "platform/compound_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using platform::CompoundEntry;
using platform::CompoundEntryType;
using platform::CompoundFile;
using platform::CompoundStorage;
using platform::CompoundStream;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tree = std::map<std::string, Bytes>;  // "storage/stream" -> contents

// The same size and seed give the same bytes, so expected contents need not be stored, and
// separate seeds let swapped streams show up. The byte is taken from bits 16 to 23 because the low
// bits of such a generator repeat after a short cycle.
Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes b(size);
  for (auto& byte : b) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  return b;
}

// Streams on both sides of the mini-stream cutoff (4096), in a sub-storage and deeper.
const Tree& SampleTree() {
  // 4095 and 4096 bytes fall on either side of the cutoff. Large needs 137 sectors of 512 bytes,
  // more than the 128 entries that one FAT sector holds, so the file has a second one. The literal
  // with the umlaut is split because the f after \xBC would otherwise be read as another hex
  // digit.
  static const Tree tree = {
      {"Empty", Pattern(0, 1)},
      {"Hundred", Pattern(100, 2)},
      {"BelowCutoff", Pattern(4095, 3)},
      {"AtCutoff", Pattern(4096, 4)},
      {"Large", Pattern(70000, 5)},
      {"Sub/Inner", Pattern(300, 6)},
      {"Sub/Pr\xC3\xBC"
       "fung",
       Pattern(17, 7)},
      {"Sub/Deeper/Leaf", Pattern(5000, 8)},
  };
  return tree;
}

// Walks each path one component at a time: "Sub/Deeper/Leaf" opens or creates Sub, then Deeper
// inside it, and the remaining "Leaf" becomes the stream. The first failure ends the whole write
// and is returned. Nothing is committed here; that is left to the caller.
HRESULT WriteTree(CompoundStorage root, const Tree& tree) {
  for (const auto& [path, bytes] : tree) {
    CompoundStorage dir = root;
    std::string_view rest = path;
    for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
      CompoundStorage sub;
      std::string_view name = rest.substr(0, slash);
      // Opening comes first because three sample paths go through Sub; the first one creates it
      // and the others must find the same storage.
      if (FAILED(dir.OpenStorage(name, sub))) {
        HRESULT hr = dir.CreateStorage(name, sub);
        if (FAILED(hr)) return hr;
      }
      dir = sub;
      rest.remove_prefix(slash + 1);
    }
    CompoundStream stream;
    HRESULT hr = dir.CreateStream(rest, stream);
    if (SUCCEEDED(hr)) hr = stream.Write(bytes.data(), bytes.size());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// An ASSERT in a helper leaves only the helper, so the calling test goes on after a failure here.
// Without the Commit no sample would reach the disk.
void WriteSampleFile(const fs::path& path) {
  std::unique_ptr<CompoundFile> file;
  ASSERT_EQ(CompoundFile::Create(path, file), S_OK);
  ASSERT_EQ(WriteTree(file->Root(), SampleTree()), S_OK);
  ASSERT_EQ(file->Commit(), S_OK);
}

// Every stream that can be read; damaged ones are listed apart.
void ReadTree(const CompoundStorage& dir, const std::string& prefix, Tree& tree,
              std::vector<std::string>& damaged) {
  // Recurses into storages with a growing prefix, so the keys match those of the sample tree. The
  // damaged flag in the listing and the result of OpenStream must agree; such a stream goes into
  // the damaged list and never into the tree, where its bytes could pass as sound.
  for (const CompoundEntry& e : dir.Children()) {
    if (e.type == CompoundEntryType::kStorage) {
      CompoundStorage sub;
      ASSERT_EQ(dir.OpenStorage(e.name, sub), S_OK) << e.name;
      ReadTree(sub, prefix + e.name + "/", tree, damaged);
      continue;
    }
    CompoundStream stream;
    HRESULT hr = dir.OpenStream(e.name, stream);
    if (e.damaged) {
      EXPECT_EQ(hr, STG_E_DOCFILECORRUPT) << e.name;
      damaged.push_back(prefix + e.name);
      continue;
    }
    ASSERT_EQ(hr, S_OK) << e.name;
    EXPECT_EQ(stream.Size(), e.size);
    ASSERT_EQ(stream.ReadAll(tree[prefix + e.name]), S_OK);
  }
}

Tree ReadFile(const fs::path& path) {
  std::unique_ptr<CompoundFile> file;
  // EXPECT instead of ASSERT, since this function returns a value; a file that fails to open gives
  // an empty tree, which then fails the caller's comparison.
  EXPECT_EQ(CompoundFile::Open(path, CompoundFile::Mode::kRead, file), S_OK);
  Tree tree;
  std::vector<std::string> damaged;
  if (file) ReadTree(file->Root(), "", tree, damaged);
  EXPECT_TRUE(damaged.empty());
  return tree;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes can be read by the next
// one.
void Spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(CompoundFile, WrittenTreeReadsBackWithSameNamesSizesAndBytes) {
  TempDir dir;
  const fs::path path = dir / "sample.qfd";
  WriteSampleFile(path);
  EXPECT_EQ(ReadFile(path), SampleTree());

  std::unique_ptr<CompoundFile> file;
  ASSERT_EQ(CompoundFile::Open(path, CompoundFile::Mode::kRead, file), S_OK);
  std::vector<std::string> names;
  // The names are kept in the order Children gives them and not sorted, because the order itself
  // is under test.
  for (const CompoundEntry& e : file->Root().Children()) names.push_back(e.name);
  // The directory's order: shorter names first, then without case.
  EXPECT_EQ(names, (std::vector<std::string>{"Sub", "Empty", "Large", "Hundred", "AtCutoff",
                                             "BelowCutoff"}));
}

// The script prints the header fields, every stream with its bytes in hex, and whether each
// storage's sibling tree is ordered as Windows searches it (shorter names first, then
// upper-cased code units).
constexpr char kOlefileScript[] = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
print("header", ole.dll_version, ole.minor_version, ole.sector_size, ole.mini_sector_size,
      ole.minisectorcutoff)
for path in sorted(ole.listdir(streams=True, storages=False)):
    data = ole.openstream(path).read()
    print("stream", "/".join(path), len(data), data.hex())
def key(name):
    return (len(name.encode("utf-16-le")), [ord(c.upper()) if len(c.upper()) == 1 else ord(c)
                                           for c in name])
def inorder(sid, names, seen):
    if sid == olefile.NOSTREAM:
        return
    if sid in seen:
        raise SystemExit("cycle in the directory tree")
    seen.add(sid)
    entry = ole.direntries[sid]
    inorder(entry.sid_left, names, seen)
    names.append(entry.name)
    inorder(entry.sid_right, names, seen)
for entry in ole.direntries:
    if entry is not None and entry.entry_type in (olefile.STGTY_STORAGE, olefile.STGTY_ROOT):
        names = []
        inorder(entry.sid_child, names, set())
        keys = [key(n) for n in names]
        ok = all(a < b for a, b in zip(keys, keys[1:]))
        print("order", "ok" if ok else "bad", entry.name, ",".join(names))
)PY";

// High digit first and lower case, to match Python's data.hex(): 0x1F becomes "1f".
std::string Hex(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TEST(CompoundFile, IndependentReaderSeesVersion3WithTheSameStreams) {
  // Importing the module is the test for it: any non-zero status, also from a missing interpreter,
  // skips the check instead of failing it.
  if (std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-olefile is not installed: the independent reader check is skipped";
  TempDir dir;
  const fs::path path = dir / "sample.qfd";
  WriteSampleFile(path);
  const fs::path script = dir / "read.py";
  Spit(script, kOlefileScript);

  std::string command = "/usr/bin/python3 '" + script.string() + "' '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[65536];
  // Reads until the script closes its end. Closing the pipe sooner could cut the script off in the
  // middle of its output and spoil the exit status.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
  // The status is also non-zero when the script stops on a cycle in the directory tree.
  ASSERT_EQ(::pclose(pipe), 0) << output;

  std::istringstream lines(output);
  std::string kind;
  Tree seen;
  int storages = 0;
  // Fields are split at white space, which works because no stream name in the sample contains
  // any.
  while (lines >> kind) {
    if (kind == "header") {
      int major, minor, sector, mini, cutoff;
      lines >> major >> minor >> sector >> mini >> cutoff;
      EXPECT_EQ(major, 3);
      EXPECT_EQ(minor, 0x3E);
      EXPECT_EQ(sector, 512);
      EXPECT_EQ(mini, 64);
      EXPECT_EQ(cutoff, 4096);
    } else if (kind == "stream") {
      std::string name, hex;
      std::size_t size;
      lines >> name >> size;
      // An empty stream prints no hex digits, so reading a field here would swallow the first word
      // of the next line.
      if (size > 0) lines >> hex;
      // A name outside the sample makes at() throw, which fails the test.
      const Bytes& expected = SampleTree().at(name);
      EXPECT_EQ(size, expected.size()) << name;
      EXPECT_EQ(hex, Hex(expected)) << name;
      seen[name] = expected;
    } else if (kind == "order") {
      std::string verdict, rest;
      lines >> verdict;
      std::getline(lines, rest);
      EXPECT_EQ(verdict, "ok") << "storage and children:" << rest;
      ++storages;
    }
  }
  // Reported names were each found in the sample, so an equal count means that none is missing.
  EXPECT_EQ(seen.size(), SampleTree().size());
  EXPECT_EQ(storages, 3);  // the root, "Sub" and "Deeper"
}

TEST(CompoundFile, NamesAreFoundWithoutCaseAndCheckedWhenCreated) {
  TempDir dir;
  const fs::path path = dir / "lower.qfd";
  // Another writer kept other spellings than the ones our readers ask for.
  {
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Create(path, file), S_OK);
    // Written in spellings that differ in case from the ones asked for below.
    ASSERT_EQ(WriteTree(file->Root(), {{"systemid", Pattern(52, 1)},
                                       {"APPLICATION/bootloader", Pattern(5000, 2)}}),
              S_OK);
    ASSERT_EQ(file->Commit(), S_OK);
  }
  std::unique_ptr<CompoundFile> file;
  ASSERT_EQ(CompoundFile::Open(path, CompoundFile::Mode::kReadWrite, file), S_OK);
  CompoundStorage root = file->Root();
  CompoundStream id, boot;
  CompoundStorage app;
  ASSERT_EQ(root.OpenStream("SystemID", id), S_OK);
  EXPECT_EQ(id.Size(), 52u);
  ASSERT_EQ(root.OpenStorage("Application", app), S_OK);
  ASSERT_EQ(app.OpenStream("BootLoader", boot), S_OK);
  EXPECT_EQ(boot.Size(), 5000u);
  // A name alone is not enough: the element must also be of the kind asked for, or it counts as
  // not found.
  EXPECT_EQ(root.OpenStorage("SystemID", app), STG_E_FILENOTFOUND);  // a stream, not a storage
  EXPECT_EQ(root.OpenStream("Application", boot), STG_E_FILENOTFOUND);
  EXPECT_EQ(root.OpenStream("QuorinFile_4", boot), STG_E_FILENOTFOUND);

  // Creating under another spelling replaces the element, as one name in the directory.
  CompoundStream replaced;
  ASSERT_EQ(root.CreateStream("SYSTEMID", replaced), S_OK);
  // Still two elements, the replaced stream and the APPLICATION storage; a search that minded case
  // would have made three.
  EXPECT_EQ(root.Children().size(), 2u);
  // The handle outlives its stream, and using it has to give an error instead of reaching the new
  // stream of that name.
  EXPECT_EQ(id.Write("x", 1), STG_E_INVALIDHANDLE);  // the old stream is gone

  struct NameCase {
    std::string name;
    HRESULT expected;
  };
  // The length limit is tested from both sides: 31 units and a terminator fill the 64 bytes of the
  // name field, 32 do not fit. A control character at the start is allowed, as property-set
  // streams use one.
  const NameCase names[] = {
      {"", STG_E_INVALIDNAME},
      {"a/b", STG_E_INVALIDNAME},
      {"a\\b", STG_E_INVALIDNAME},
      {"a:b", STG_E_INVALIDNAME},
      {"a!b", STG_E_INVALIDNAME},
      {"\xFF\xFE", STG_E_INVALIDNAME},            // not UTF-8
      {std::string(32, 'n'), STG_E_INVALIDNAME},  // the directory holds 31 UTF-16 units
      {std::string(31, 'n'), S_OK},
      {"\x05SummaryInformation", S_OK},
  };
  for (const NameCase& c : names) {
    CompoundStream s;
    EXPECT_EQ(root.CreateStream(c.name, s), c.expected) << c.name;
  }
}

TEST(CompoundFile, StreamsReadAndWriteAtTheirPosition) {
  TempDir dir;
  std::unique_ptr<CompoundFile> file;
  ASSERT_EQ(CompoundFile::Create(dir / "s.qfd", file), S_OK);
  CompoundStorage root = file->Root();
  CompoundStream s;
  ASSERT_EQ(root.CreateStream("Data", s), S_OK);
  ASSERT_EQ(s.Write("0123456789", 10), S_OK);
  // Seeking past the end succeeds and does not grow the stream by itself. The write at 20 does: 20
  // + 5 gives the size of 25, with bytes 10 to 19 zero.
  ASSERT_EQ(s.Seek(20), S_OK);
  ASSERT_EQ(s.Write("abcde", 5), S_OK);  // the gap fills with zeros
  EXPECT_EQ(s.Size(), 25u);

  char buf[16] = {};
  // A value that no read here can return, so a Read that left the count alone would be noticed.
  std::size_t n = 99;
  ASSERT_EQ(s.Seek(8), S_OK);
  ASSERT_EQ(s.Read(buf, 4, &n), S_OK);
  // From position 8 come the last two digits and two bytes of the gap. The explicit length is
  // needed because a string built from the literal alone would stop at the first zero.
  EXPECT_EQ(std::string(buf, n), std::string("89\0\0", 4));
  ASSERT_EQ(s.Seek(22), S_OK);
  ASSERT_EQ(s.Read(buf, sizeof buf, &n), S_OK);  // short at the end of the stream
  EXPECT_EQ(std::string(buf, n), "cde");
  // At the end the result is still S_OK with a count of 0, so a reading loop must stop on the
  // count and not on the result.
  ASSERT_EQ(s.Read(buf, sizeof buf, &n), S_OK);
  EXPECT_EQ(n, 0u);
  // A stream object that was never opened answers with an error and does not touch the buffer's
  // owner.
  EXPECT_EQ(CompoundStream().Read(buf, 1, &n), E_HANDLE);
}

TEST(CompoundFile, WhatCommitAcceptsOpensAgain) {
  TempDir dir;
  const fs::path path = dir / "many.qfd";
  std::unique_ptr<CompoundFile> file;
  ASSERT_EQ(CompoundFile::Create(path, file), S_OK);
  CompoundStorage root = file->Root();
  CompoundStream s;
  // The streams stay empty, so it is the number of directory entries that reaches the limit and
  // not the amount of data.
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(root.CreateStream("S" + std::to_string(i), s), S_OK);
  ASSERT_EQ(file->Commit(), S_OK);
  ASSERT_EQ(root.CreateStream("OneTooMany", s), S_OK);
  // The limit is applied at Commit and not when the stream is created, so a caller cannot take a
  // successful CreateStream as proof that the file can be saved.
  EXPECT_EQ(file->Commit(), STG_E_INSUFFICIENTMEMORY);

  // Opening replaces the object that held the extra stream. The file still has the 2048 of the
  // earlier commit, so the refused one did not disturb it.
  ASSERT_EQ(CompoundFile::Open(path, CompoundFile::Mode::kReadWrite, file), S_OK);
  EXPECT_EQ(file->Root().Children().size(), 2048u);
}

TEST(CompoundFile, TheFileOnDiskChangesOnlyOnCommit) {
  TempDir dir;
  const fs::path path = dir / "config.qfd";
  WriteSampleFile(path);
  const std::string saved = Slurp(path);

  {  // A new file over the old one, abandoned.
    std::unique_ptr<CompoundFile> file;
    // Create over an existing path leaves the old file in place; the scope ends without a Commit,
    // so the new content is dropped.
    ASSERT_EQ(CompoundFile::Create(path, file), S_OK);
    ASSERT_EQ(WriteTree(file->Root(), {{"Other", Pattern(10, 9)}}), S_OK);
  }
  {  // An update, abandoned.
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Open(path, CompoundFile::Mode::kReadWrite, file), S_OK);
    ASSERT_EQ(file->Root().DestroyElement("Large"), S_OK);
  }
  EXPECT_EQ(Slurp(path), saved);
  // Only config.qfd may be in the folder; a leftover working file would make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "a temporary remains";

  // An update that is committed keeps what it did not touch.
  {
    std::unique_ptr<CompoundFile> file;
    ASSERT_EQ(CompoundFile::Open(path, CompoundFile::Mode::kReadWrite, file), S_OK);
    CompoundStorage root = file->Root();
    ASSERT_EQ(root.DestroyElement("Large"), S_OK);
    CompoundStream s;
    // Creating an existing stream starts it empty. Were the old one kept, the three bytes would
    // overwrite its beginning and leave the other 97.
    ASSERT_EQ(root.CreateStream("Hundred", s), S_OK);
    ASSERT_EQ(s.Write("new", 3), S_OK);
    ASSERT_EQ(file->Commit(), S_OK);
  }
  Tree expected = SampleTree();
  expected.erase("Large");
  expected["Hundred"] = Bytes{'n', 'e', 'w'};
  EXPECT_EQ(ReadFile(path), expected);
}

TEST(CompoundFile, OpenAndCreateSayWhyTheyFail) {
  TempDir dir;
  Spit(dir / "letter.txt", "not a compound file, only text that is long enough to be read");
  WriteSampleFile(dir / "sample.qfd");
  std::unique_ptr<CompoundFile> file;
  // The next checks separate a missing file, a missing folder, a folder in place of a file, and a
  // file of another kind, since callers get a different code for each.
  EXPECT_EQ(CompoundFile::Open(dir / "missing.qfd", CompoundFile::Mode::kRead, file),
            STG_E_FILENOTFOUND);
  EXPECT_EQ(CompoundFile::Open(dir / "no" / "x.qfd", CompoundFile::Mode::kRead, file),
            STG_E_PATHNOTFOUND);
  EXPECT_EQ(CompoundFile::Open(dir.path(), CompoundFile::Mode::kRead, file), STG_E_ACCESSDENIED);
  EXPECT_EQ(CompoundFile::Open(dir / "letter.txt", CompoundFile::Mode::kRead, file),
            STG_E_INVALIDHEADER);
  EXPECT_EQ(CompoundFile::Create(dir / "no" / "x.qfd", file), STG_E_PATHNOTFOUND);
  // No failed call may leave an object behind.
  EXPECT_EQ(file, nullptr);

  ASSERT_EQ(CompoundFile::Open(dir / "sample.qfd", CompoundFile::Mode::kRead, file), S_OK);
  CompoundStorage root = file->Root();
  CompoundStream s;
  CompoundStorage sub;
  // In read mode each changing call is refused on its own, not only the Commit, so a caller learns
  // at the first change that it cannot be saved.
  EXPECT_EQ(root.CreateStream("New", s), STG_E_ACCESSDENIED);
  EXPECT_EQ(root.CreateStorage("New", sub), STG_E_ACCESSDENIED);
  EXPECT_EQ(root.DestroyElement("Large"), STG_E_ACCESSDENIED);
  ASSERT_EQ(root.OpenStream("Large", s), S_OK);
  EXPECT_EQ(s.Write("x", 1), STG_E_ACCESSDENIED);
  EXPECT_EQ(file->Commit(), STG_E_ACCESSDENIED);
}

// Just enough of the layout of a file we wrote (512-byte sectors, one FAT sector run from
// the header) to damage chosen structures on purpose.
class RawFile {
 public:
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  static constexpr std::uint32_t kEnd = 0xFFFFFFFE;

  explicit RawFile(std::string content) : bytes(std::move(content)) {}

  // Little-endian, built from the top byte down. The cast to an unsigned byte keeps a char above
  // 0x7F from spreading its sign over the other bits, and at() throws if an offset leaves the
  // file.
  std::uint32_t Get(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return v;
  }
  void Set(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(v >> (8 * i));
  }
  // The header takes the first 512 bytes, so sector 0 starts at 512 and sector 2 at 1536.
  static std::size_t Sector(std::uint32_t s) { return (std::size_t{s} + 1) * 512; }
  // The header lists the FAT sectors from 0x4C on, and each holds 128 entries of four bytes. For
  // sector 130 that is the second listed sector, read from 0x50, and byte 8 within it.
  std::size_t FatEntry(std::uint32_t s) const {
    return Sector(Get(0x4C + 4 * (s / 128))) + 4 * (s % 128);
  }
  std::uint32_t Next(std::uint32_t s) const { return Get(FatEntry(s)); }

  // The number of a directory entry by its name ("" for the root), and its offset.
  std::uint32_t Index(std::string_view name) const {
    // Follows the directory chain from its first sector at 0x30 and counts entries of 128 bytes,
    // four to a sector. Names are stored in UTF-16 and only the low byte of each unit is kept, so
    // this finds ASCII names, in their exact spelling. A missing name returns 0, which is also the
    // root's number; the recorded failure tells the two apart.
    std::uint32_t index = 0;
    for (std::uint32_t s = Get(0x30); s != kEnd; s = Next(s)) {
      for (std::size_t at = Sector(s); at < Sector(s) + 512; at += 128, ++index) {
        std::string n;
        for (std::size_t i = 0; i < 64 && bytes.at(at + i) != 0; i += 2) n += bytes.at(at + i);
        if (n == (name.empty() ? "Root Entry" : name)) return index;
      }
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
  std::size_t Entry(std::string_view name) const {
    std::uint32_t index = Index(name);
    std::uint32_t s = Get(0x30);
    // Four entries fit in a sector, so entry 6 is one link along the chain and 256 bytes into that
    // sector.
    for (std::uint32_t i = 0; i < index / 4; ++i) s = Next(s);
    return Sector(s) + 128 * (index % 4);
  }
  // What the number refers to depends on the entry: a sector for large streams, a mini sector for
  // those below the cutoff, and for the root the first sector of the mini stream.
  std::uint32_t Start(std::string_view name) const { return Get(Entry(name) + 0x74); }

  std::string bytes;
};

struct Damage {
  const char* what;
  // Receives a fresh copy of the sound file for each row, so rows do not build on one another.
  std::function<void(RawFile&)> apply;
  HRESULT open_result;               // S_OK: the file still opens for reading
  std::vector<std::string> damaged;  // streams that must report themselves damaged
};

const std::vector<Damage>& Damages() {
  using F = RawFile;
  auto cut = [](std::size_t keep) { return [keep](F& f) { f.bytes.resize(keep); }; };
  auto cut_from_end = [](std::size_t drop) {
    return [drop](F& f) { f.bytes.resize(f.bytes.size() - drop); };
  };
  // The link from the chain's first sector (or from its second: second = true).
  auto relink = [](std::string name, bool second, std::function<std::uint32_t(F&)> to) {
    // Captures by copy because the returned function runs long after the call that made it.
    // "<directory>" takes its chain start from the header, other names from their entry, and the
    // empty name from the root, which is the mini stream.
    return [=](F& f) {
      std::uint32_t s = name == "<directory>" ? f.Get(0x30) : f.Start(name);
      if (second) s = f.Next(s);
      f.Set(f.FatEntry(s), to(f));
    };
  };
  auto value = [](std::uint32_t v) { return [v](F&) { return v; }; };
  // A fault that puts the file's own structures in doubt, such as a link outside the file, must
  // fail the open; one confined to a single chain costs only that stream. The cuts at 511 and 512
  // stand on either side of a complete header and so give different codes. With S_OK and an empty
  // list no stream is named in advance, but whatever can still be read is compared all the same.
  static const std::vector<Damage> damages = {
      {"empty file", cut(0), STG_E_INVALIDHEADER, {}},
      {"cut in the header", cut(511), STG_E_INVALIDHEADER, {}},
      {"header only", cut(512), STG_E_DOCFILECORRUPT, {}},
      {"cut in the streams", cut(40000), STG_E_DOCFILECORRUPT, {}},
      {"last sector cut short", cut_from_end(1), STG_E_DOCFILECORRUPT, {}},
      {"last sector missing", cut_from_end(512), STG_E_DOCFILECORRUPT, {}},
      {"bad signature", [](F& f) { f.bytes[3] = 'X'; }, STG_E_INVALIDHEADER, {}},
      {"sector shift 10", [](F& f) { f.bytes[0x1E] = 10; }, STG_E_INVALIDHEADER, {}},
      {"huge FAT count", [](F& f) { f.Set(0x2C, 0x7FFFFFFF); }, STG_E_DOCFILECORRUPT, {}},
      {"FAT sector outside", [](F& f) { f.Set(0x4C, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT, {}},
      {"directory outside", [](F& f) { f.Set(0x30, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT, {}},
      {"directory chain loops",
       relink("<directory>", false, [](F& f) { return f.Get(0x30); }),
       STG_E_DOCFILECORRUPT,
       {}},
      {"stream chain ends early", relink("Large", false, value(F::kEnd)), S_OK, {"Large"}},
      {"stream chain hits a free sector", relink("Large", false, value(F::kFree)), S_OK, {"Large"}},
      {"stream chain leaves the file",
       relink("Large", false, value(0x00FFFFFF)),
       STG_E_DOCFILECORRUPT,
       {}},
      {"stream chain loops on itself",
       relink("Large", true, [](F& f) { return f.Next(f.Start("Large")); }),
       S_OK,
       {"Large"}},
      {"stream chain loops back",
       relink("Large", true, [](F& f) { return f.Start("Large"); }),
       S_OK,
       {"Large"}},
      {"mini stream cut short", relink("", false, value(F::kEnd)), S_OK, {}},
      {"mini chain loops",
       [](F& f) {
         // Hundred takes two mini sectors of 64 bytes, so its chain has a link to follow, and this
         // points the first one at itself. The mini FAT starts at the sector named at 0x3C. The
         // small streams need 72 mini sectors together, so the entry lies within its first 128.
         std::uint32_t first = f.Start("Hundred");
         f.Set(F::Sector(f.Get(0x3C)) + 4 * first, first);
       },
       S_OK,
       {"Hundred"}},
      {"stream larger than the file",
       [](F& f) { f.Set(f.Entry("Large") + 0x78, 0xFFFFFF00); },
       S_OK,
       {}},
      {"unknown entry type", [](F& f) { f.bytes[f.Entry("Hundred") + 0x42] = 7; }, S_OK, {}},
      {"root's child is the root", [](F& f) { f.Set(f.Entry("") + 0x4C, 0); }, S_OK, {}},
      {"sibling is itself",
       [](F& f) { f.Set(f.Entry("AtCutoff") + 0x44, f.Index("AtCutoff")); },
       S_OK,
       {}},
  };
  return damages;
}

// Damage never crashes or reads past a buffer (the sanitizers watch), and never passes as
// sound data: a stream either reads back exactly or reports itself damaged, and a file
// that lost anything does not open for writing, so that a save cannot drop it.
TEST(CompoundFile, DamagedFilesGiveErrorsNeverWrongData) {
  TempDir dir;
  const fs::path good = dir / "good.qfd";
  WriteSampleFile(good);
  const std::string bytes = Slurp(good);
  const fs::path path = dir / "damaged.qfd";

  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    RawFile raw(bytes);
    d.apply(raw);
    // Guards the table itself: a row that changed nothing would only test the sound file again.
    ASSERT_NE(raw.bytes, bytes);
    Spit(path, raw.bytes);

    std::unique_ptr<CompoundFile> file;
    HRESULT opened = CompoundFile::Open(path, CompoundFile::Mode::kRead, file);
    EXPECT_EQ(opened, d.open_result);
    if (FAILED(opened)) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    Tree tree;
    std::vector<std::string> damaged;
    ReadTree(file->Root(), "", tree, damaged);
    for (const auto& [name, content] : tree) {
      // Names that the sample does not have are passed over here; the comparison of whole trees
      // below still counts them as a difference.
      auto it = SampleTree().find(name);
      if (it != SampleTree().end()) {
        EXPECT_EQ(content, it->second) << name;
      }
    }
    // The row names the least that must be reported; further streams may be damaged as well.
    for (const std::string& name : d.damaged)
      EXPECT_NE(std::find(damaged.begin(), damaged.end(), name), damaged.end()) << name;

    std::unique_ptr<CompoundFile> update;
    HRESULT hr = CompoundFile::Open(path, CompoundFile::Mode::kReadWrite, update);
    // The damaged list alone is not enough, because a broken link in the directory can make
    // streams vanish without any being listed. Comparing the tree as well catches those, and
    // opening for writing must then be refused.
    if (damaged.empty() && tree == SampleTree())
      EXPECT_EQ(hr, S_OK);
    else
      EXPECT_EQ(hr, STG_E_DOCFILECORRUPT);
  }
}

}  // namespace
