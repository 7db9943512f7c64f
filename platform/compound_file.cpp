#include "platform/compound_file.h"

// libgsf and GLib stay inside this file: their headers clash with Qt's `signals` macro.
#include <glib.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/byte_codec.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform {

namespace detail {

struct CompoundNode {
  std::string name;
  std::u16string key;  // the name as the file's directory compares it
  bool storage = false;
  bool damaged = false;
  bool removed = false;  // destroyed or replaced: its handles no longer reach the file
  std::vector<std::uint8_t> data;
  std::vector<std::shared_ptr<CompoundNode>> children;
};

}  // namespace detail

namespace {

const unsigned char kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

using detail::CompoundNode;
using NodePtr = std::shared_ptr<CompoundNode>;

// What we write: version 3, 512-byte sectors, 64-byte mini sectors.
constexpr unsigned kSectorSize = 512;
constexpr unsigned kMiniSectorSize = 64;

// The whole file is read into memory, and libgsf puts a bitmap of the file's sectors on
// the stack for every chain it walks: bound both.
constexpr std::uint64_t kMaxFileSize = 32u << 20;
// libgsf reads the directory tree recursively, one stack frame per entry on a path (its
// own files chain all siblings of a storage), some 400 bytes each: keep it well inside a
// thread's stack. Our writer holds to the same limit, so that we read what we write.
constexpr std::size_t kMaxDirectoryEntries = 2048;
constexpr std::size_t kMaxNameUnits = 31;
constexpr std::uint64_t kMaxStreamSize = std::numeric_limits<std::uint32_t>::max();

// ---------------------------------------------------------------------------------------
// Names

// UTF-16 code units upper-cased one by one: the comparison of compound-file names.
std::u16string NameKey(std::string_view name) {
  std::u16string key;
  glong units = 0;
  gunichar2* utf16 =
      g_utf8_to_utf16(name.data(), static_cast<glong>(name.size()), nullptr, &units, nullptr);
  if (!utf16) return key;
  key.reserve(static_cast<std::size_t>(units));
  for (glong i = 0; i < units; ++i) {
    gunichar unit = utf16[i];
    if (unit < 0xD800 || unit > 0xDFFF) {
      gunichar upper = g_unichar_toupper(unit);
      if (upper <= 0xFFFF) unit = upper;
    }
    key.push_back(static_cast<char16_t>(unit));
  }
  g_free(utf16);
  return key;
}

bool IsValidName(std::string_view name) {
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    return false;
  if (name.find_first_of("/\\:!") != std::string_view::npos) return false;
  std::size_t units = 0;
  for (const char* p = name.data(); p < name.data() + name.size(); p = g_utf8_next_char(p))
    units += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  return units <= kMaxNameUnits;
}

// The directory's order: shorter names first, then code unit by code unit.
bool DirectoryLess(const NodePtr& a, const NodePtr& b) {
  if (a->key.size() != b->key.size()) return a->key.size() < b->key.size();
  return a->key < b->key;
}

NodePtr NewNode(std::string name, CompoundEntryType type) {
  auto node = std::make_shared<CompoundNode>();
  node->key = NameKey(name);
  node->name = std::move(name);
  node->storage = type == CompoundEntryType::kStorage;
  return node;
}

// An exact match first, then one without case.
std::vector<NodePtr>::iterator FindChild(CompoundNode& dir, std::string_view name) {
  auto& c = dir.children;
  auto it = std::find_if(c.begin(), c.end(), [&](const NodePtr& n) { return n->name == name; });
  if (it != c.end()) return it;
  std::u16string key = NameKey(name);
  return std::find_if(c.begin(), c.end(), [&](const NodePtr& n) { return n->key == key; });
}

void MarkRemoved(CompoundNode& node) {
  node.removed = true;
  for (auto& child : node.children) MarkRemoved(*child);
}

// ---------------------------------------------------------------------------------------
// Results

// The storage codes are 0x8003xxxx with the Win32 code of the same meaning.
HRESULT StgFromWin32(DWORD code, HRESULT fallback) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DISK_FULL:  // STG_E_MEDIUMFULL
      return static_cast<HRESULT>(0x80030000u | code);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return STG_E_INSUFFICIENTMEMORY;
    default: return fallback;
  }
}

fs::path FolderOf(const fs::path& path) {
  fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// ---------------------------------------------------------------------------------------
// libgsf set-up

void DropLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// gsf_infile_child_by_index warns without a log domain; other such warnings pass on.
void DropChildWarning(const gchar* domain, GLogLevelFlags level, const gchar* message,
                      gpointer data) {
  if (message && std::strstr(message, "Unable to get child") && std::strstr(message, "infile"))
    return;
  g_log_default_handler(domain, level, message, data);
}

void EnsureLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // libgsf also tells stderr about damaged input; our callers get a result code instead.
    const auto levels =
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                    G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    for (const char* domain : {"libgsf", "libgsf:msole"})
      g_log_set_handler(domain, levels, DropLibraryMessage, nullptr);
    g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, DropChildWarning, nullptr);
  });
}

// ---------------------------------------------------------------------------------------
// Structure check before libgsf reads the file. libgsf copes with broken sector chains,
// but not with every damaged directory (it may recurse without bound), and it silently
// leaves out entries it cannot parse, which a later save would then drop.

struct LayoutCheck {
  HRESULT result = S_OK;
  bool intact = true;         // every storage and stream of the directory is reachable and parses
  std::size_t rootEntry = 0;  // file offset of the root's directory entry
};

class LayoutReader {
 public:
  explicit LayoutReader(const std::string& bytes) : bytes_(bytes) {}

  LayoutCheck Check() {
    LayoutCheck check;
    check.result = ReadHeader();
    if (SUCCEEDED(check.result)) check.result = ReadFat();
    if (SUCCEEDED(check.result)) check.result = CheckDirectory(check.intact, check.rootEntry);
    return check;
  }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
  static constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
  static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
  static constexpr std::size_t kEntrySize = 128;
  static constexpr std::size_t kHeaderFatEntries = 109;

  std::uint16_t U16(std::size_t at) const { return ReadLe16(AsBytes(bytes_), at); }
  std::uint32_t U32(std::size_t at) const { return ReadLe32(AsBytes(bytes_), at); }

  // The offset of a sector that lies wholly inside the file, or 0.
  std::size_t SectorOffset(std::uint32_t sector) const {
    if (sector >= sector_count_) return 0;
    std::size_t offset = header_size_ + static_cast<std::size_t>(sector) * sector_size_;
    return offset + sector_size_ <= bytes_.size() ? offset : 0;
  }

  HRESULT ReadHeader() {
    if (bytes_.size() < 512 || std::memcmp(bytes_.data(), kCompoundSignature, 8) != 0)
      return STG_E_INVALIDHEADER;
    std::uint16_t major = U16(0x1A), shift = U16(0x1E);
    bool sizes_ok = (major == 3 && shift == 9) || (major == 4 && shift == 12);
    if (!sizes_ok || U16(0x1C) != 0xFFFE || U16(0x20) != 6) return STG_E_INVALIDHEADER;
    sector_size_ = std::size_t{1} << shift;
    header_size_ = std::max<std::size_t>(512, sector_size_);
    if (bytes_.size() < header_size_) return STG_E_INVALIDHEADER;
    sector_count_ = static_cast<std::uint32_t>((bytes_.size() - header_size_ + sector_size_ - 1) /
                                               sector_size_);
    return S_OK;
  }

  HRESULT ReadFat() {
    std::uint32_t fat_sectors = U32(0x2C);
    if (fat_sectors == 0 || fat_sectors > sector_count_) return STG_E_DOCFILECORRUPT;
    std::vector<std::uint32_t> list;
    for (std::size_t i = 0; i < kHeaderFatEntries && list.size() < fat_sectors; ++i)
      list.push_back(U32(0x4C + 4 * i));
    std::uint32_t difat = U32(0x44);
    std::uint32_t difat_count = U32(0x48);
    if (difat_count > sector_count_) return STG_E_DOCFILECORRUPT;
    const std::size_t per_difat = sector_size_ / 4 - 1;
    for (std::uint32_t n = 0; n < difat_count && list.size() < fat_sectors; ++n) {
      std::size_t at = SectorOffset(difat);
      if (at == 0) return STG_E_DOCFILECORRUPT;
      for (std::size_t i = 0; i < per_difat && list.size() < fat_sectors; ++i)
        list.push_back(U32(at + 4 * i));
      difat = U32(at + 4 * per_difat);
    }
    if (list.size() < fat_sectors) return STG_E_DOCFILECORRUPT;

    const std::size_t per_sector = sector_size_ / 4;
    fat_.reserve(list.size() * per_sector);
    for (std::uint32_t sector : list) {
      if (sector == kFree) {  // seen in the wild: a run of free sectors
        fat_.insert(fat_.end(), per_sector, kFree);
        continue;
      }
      std::size_t at = SectorOffset(sector);
      if (at == 0) return STG_E_DOCFILECORRUPT;
      for (std::size_t i = 0; i < per_sector; ++i) fat_.push_back(U32(at + 4 * i));
    }
    return S_OK;
  }

  // The sectors of a chain; false when it leaves the file, loops or does not end properly.
  bool Chain(std::uint32_t sector, std::vector<std::uint32_t>& out) const {
    std::vector<bool> seen(fat_.size());
    while (sector < fat_.size()) {
      if (seen[sector] || SectorOffset(sector) == 0) return false;
      seen[sector] = true;
      out.push_back(sector);
      sector = fat_[sector];
    }
    return sector == kEndOfChain;
  }

  HRESULT CheckDirectory(bool& intact, std::size_t& rootEntry) {
    std::vector<std::uint32_t> sectors;
    if (!Chain(U32(0x30), sectors) || sectors.empty()) return STG_E_DOCFILECORRUPT;
    const std::size_t per_sector = sector_size_ / kEntrySize;
    const std::size_t entries = sectors.size() * per_sector;
    auto entry_at = [&](std::size_t index) {
      return SectorOffset(sectors[index / per_sector]) + (index % per_sector) * kEntrySize;
    };
    std::size_t root = entry_at(0);
    if (bytes_[root + 0x42] != 5) return STG_E_DOCFILECORRUPT;
    rootEntry = root;

    // Walk the tree from the root's child as libgsf does, each entry once. A link to an
    // entry already seen costs nothing; an entry libgsf cannot parse is dropped with all
    // that hangs below it.
    std::vector<bool> seen(entries);
    seen[0] = true;
    std::vector<std::uint32_t> pending{U32(root + 0x4C)};
    std::size_t loaded = 0;
    while (!pending.empty()) {
      std::uint32_t index = pending.back();
      pending.pop_back();
      if (index == kNoEntry || (index < entries && seen[index])) continue;
      if (index >= entries) {
        intact = false;
        continue;
      }
      seen[index] = true;
      std::size_t at = entry_at(index);
      std::uint8_t type = static_cast<std::uint8_t>(bytes_[at + 0x42]);
      bool stream_ok = type == 2 && U32(at + 0x78) <= bytes_.size();
      if (type != 1 && !stream_ok) {
        intact = false;
        continue;
      }
      if (++loaded > kMaxDirectoryEntries) return STG_E_INSUFFICIENTMEMORY;
      pending.push_back(U32(at + 0x44));
      pending.push_back(U32(at + 0x48));
      if (type == 1) pending.push_back(U32(at + 0x4C));
    }
    // Storages and streams the tree no longer reaches are lost as well.
    std::size_t in_use = 0;
    for (std::size_t index = 1; index < entries; ++index) {
      std::uint8_t type = static_cast<std::uint8_t>(bytes_[entry_at(index) + 0x42]);
      if (type == 1 || type == 2) ++in_use;
    }
    if (in_use != loaded) intact = false;
    return S_OK;
  }

  const std::string& bytes_;
  std::size_t sector_size_ = kSectorSize;
  std::size_t header_size_ = 512;
  std::uint32_t sector_count_ = 0;
  std::vector<std::uint32_t> fat_;
};

// ---------------------------------------------------------------------------------------
// Reading and writing through libgsf

class TreeLoader {
 public:
  // Together the streams of a sound file hold at most its size. Entries that share sectors
  // could claim far more; those beyond the file's size count as damaged.
  explicit TreeLoader(std::uint64_t file_size) : budget_(file_size) {}

  // False when any element could not be read.
  bool Load(GsfInfile* dir, CompoundNode& node) {
    int count = gsf_infile_num_children(dir);
    if (count < 0) return false;
    bool intact = true;
    for (int i = 0; i < count; ++i) {
      const char* name = gsf_infile_name_by_index(dir, i);
      NodePtr child = NewNode(name ? name : "", CompoundEntryType::kStream);
      GsfInput* input = gsf_infile_child_by_index(dir, i);
      if (!input) {
        child->damaged = true;  // libgsf fails only on streams whose sectors it cannot map
      } else if (GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0) {
        child->storage = true;
        if (!Load(GSF_INFILE(input), *child)) intact = false;
      } else {
        child->damaged = !ReadStream(input, *child);
      }
      if (input) g_object_unref(input);
      if (child->damaged) intact = false;
      node.children.push_back(std::move(child));
    }
    return intact;
  }

 private:
  bool ReadStream(GsfInput* input, CompoundNode& node) {
    gsf_off_t size = gsf_input_size(input);
    if (size < 0 || static_cast<std::uint64_t>(size) > budget_) return false;
    node.data.resize(static_cast<std::size_t>(size));
    constexpr std::size_t kChunk = 64 * 1024;
    for (std::size_t done = 0; done < node.data.size();) {
      std::size_t n = std::min(kChunk, node.data.size() - done);
      if (!gsf_input_read(input, n, node.data.data() + done)) {
        node.data.clear();
        return false;
      }
      done += n;
    }
    budget_ -= static_cast<std::uint64_t>(size);
    return true;
  }

  std::uint64_t budget_;
};

std::size_t CountElements(const CompoundNode& node) {
  std::size_t n = node.children.size();
  for (const NodePtr& child : node.children) n += CountElements(*child);
  return n;
}

std::vector<NodePtr> InDirectoryOrder(const CompoundNode& node) {
  std::vector<NodePtr> sorted = node.children;
  std::stable_sort(sorted.begin(), sorted.end(), DirectoryLess);
  return sorted;
}

bool WriteChildren(GsfOutfile* dir, const CompoundNode& node) {
  for (const NodePtr& child : InDirectoryOrder(node)) {
    GsfOutput* out = gsf_outfile_new_child(dir, child->name.c_str(), child->storage);
    if (!out) return false;
    bool ok = child->storage ? WriteChildren(GSF_OUTFILE(out), *child)
                             : child->data.empty() ||
                                   gsf_output_write(out, child->data.size(), child->data.data());
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
    if (!ok) return false;
  }
  return true;
}

// The whole file as bytes.
HRESULT Serialize(const CompoundNode& root, std::string& bytes) {
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* file =
      sink ? gsf_outfile_msole_new_full(sink, kSectorSize, kMiniSectorSize) : nullptr;
  bool ok = file && WriteChildren(file, root);
  if (file) {
    ok = gsf_output_close(GSF_OUTPUT(file)) && ok;
    g_object_unref(file);
  }
  if (ok) {
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    gsf_off_t size = gsf_output_size(sink);
    ok = data && size > 0;
    if (ok) bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  }
  if (sink) g_object_unref(sink);
  return ok ? S_OK : STG_E_WRITEFAULT;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CompoundStream

std::uint64_t CompoundStream::Size() const { return node_ ? node_->data.size() : 0; }

HRESULT CompoundStream::Seek(std::uint64_t position) {
  if (!node_) return E_HANDLE;
  position_ = position;
  return S_OK;
}

HRESULT CompoundStream::Read(void* buffer, std::size_t length, std::size_t* read) {
  if (read) *read = 0;
  if (!node_) return E_HANDLE;
  if (node_->removed) return STG_E_INVALIDHANDLE;
  if (!buffer && length > 0) return STG_E_INVALIDPOINTER;
  const std::uint64_t size = node_->data.size();
  std::size_t n = position_ < size
                      ? static_cast<std::size_t>(std::min<std::uint64_t>(length, size - position_))
                      : 0;
  if (n > 0) std::memcpy(buffer, node_->data.data() + position_, n);
  position_ += n;
  if (read) *read = n;
  return S_OK;
}

HRESULT CompoundStream::ReadAll(std::vector<std::uint8_t>& out) const {
  out.clear();
  if (!node_) return E_HANDLE;
  if (node_->removed) return STG_E_INVALIDHANDLE;
  out = node_->data;
  return S_OK;
}

HRESULT CompoundStream::Write(const void* data, std::size_t length) {
  if (!node_) return E_HANDLE;
  if (!writable_) return STG_E_ACCESSDENIED;
  if (node_->removed) return STG_E_INVALIDHANDLE;
  if (length == 0) return S_OK;
  if (!data) return STG_E_INVALIDPOINTER;
  // Stream sizes are 32-bit in the file.
  if (position_ > kMaxStreamSize || length > kMaxStreamSize - position_)
    return STG_E_INSUFFICIENTMEMORY;
  const std::size_t end = static_cast<std::size_t>(position_) + length;
  try {
    if (end > node_->data.size()) node_->data.resize(end);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  std::memcpy(node_->data.data() + position_, data, length);
  position_ = end;
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// CompoundStorage

CompoundStorage::CompoundStorage(std::shared_ptr<detail::CompoundNode> node, bool writable)
    : node_(std::move(node)), writable_(writable) {}

HRESULT CompoundStorage::Precheck(std::string_view name, Operation operation) const {
  if (!node_) return E_HANDLE;
  if (operation == Operation::kWrite && !writable_) return STG_E_ACCESSDENIED;
  if (node_->removed) return STG_E_INVALIDHANDLE;
  return IsValidName(name) ? S_OK : STG_E_INVALIDNAME;
}

HRESULT CompoundStorage::Find(std::string_view name, CompoundEntryType type, NodePtr& out) const {
  HRESULT hr = Precheck(name, Operation::kRead);
  if (FAILED(hr)) return hr;
  auto it = FindChild(*node_, name);
  const bool storage = type == CompoundEntryType::kStorage;
  if (it == node_->children.end() || (*it)->storage != storage) return STG_E_FILENOTFOUND;
  if ((*it)->damaged) return STG_E_DOCFILECORRUPT;
  out = *it;
  return S_OK;
}

HRESULT CompoundStorage::OpenStream(std::string_view name, CompoundStream& out) const {
  out = CompoundStream();
  HRESULT hr = Find(name, CompoundEntryType::kStream, out.node_);
  out.writable_ = writable_;
  return hr;
}

HRESULT CompoundStorage::OpenStorage(std::string_view name, CompoundStorage& out) const {
  out = CompoundStorage();
  HRESULT hr = Find(name, CompoundEntryType::kStorage, out.node_);
  out.writable_ = writable_;
  return hr;
}

HRESULT CompoundStorage::CreateElement(std::string_view name, CompoundEntryType type,
                                       NodePtr& out) {
  HRESULT hr = DestroyElement(name);
  if (FAILED(hr) && hr != STG_E_FILENOTFOUND) return hr;
  out = NewNode(std::string(name), type);
  node_->children.push_back(out);
  return S_OK;
}

HRESULT CompoundStorage::CreateStream(std::string_view name, CompoundStream& out) {
  out = CompoundStream();
  out.writable_ = true;
  return CreateElement(name, CompoundEntryType::kStream, out.node_);
}

HRESULT CompoundStorage::CreateStorage(std::string_view name, CompoundStorage& out) {
  out = CompoundStorage();
  out.writable_ = true;
  return CreateElement(name, CompoundEntryType::kStorage, out.node_);
}

HRESULT CompoundStorage::DestroyElement(std::string_view name) {
  HRESULT hr = Precheck(name, Operation::kWrite);
  if (FAILED(hr)) return hr;
  auto it = FindChild(*node_, name);
  if (it == node_->children.end()) return STG_E_FILENOTFOUND;
  MarkRemoved(**it);
  node_->children.erase(it);
  return S_OK;
}

std::vector<CompoundEntry> CompoundStorage::Children() const {
  std::vector<CompoundEntry> entries;
  if (!node_ || node_->removed) return entries;
  for (const NodePtr& child : InDirectoryOrder(*node_)) {
    CompoundEntry e;
    e.name = child->name;
    e.type = child->storage ? CompoundEntryType::kStorage : CompoundEntryType::kStream;
    e.size = child->storage ? 0 : child->data.size();
    e.damaged = child->damaged;
    entries.push_back(std::move(e));
  }
  return entries;
}

// ---------------------------------------------------------------------------------------
// CompoundFile

CompoundFile::CompoundFile(fs::path path, Mode mode)
    : path_(std::move(path)),
      writable_(mode == Mode::kReadWrite),
      root_(NewNode("Root Entry", CompoundEntryType::kStorage)) {}

CompoundFile::~CompoundFile() = default;

CompoundStorage CompoundFile::Root() const { return CompoundStorage(root_, writable_); }

HRESULT CompoundFile::Create(const fs::path& path, std::unique_ptr<CompoundFile>& out) {
  out.reset();
  if (path.empty() || !path.has_filename()) return STG_E_INVALIDNAME;
  std::error_code ec;
  const fs::path dir = FolderOf(path);
  if (!fs::is_directory(dir, ec)) return STG_E_PATHNOTFOUND;
  if (fs::is_directory(path, ec) || ::access(dir.c_str(), W_OK | X_OK) != 0)
    return STG_E_ACCESSDENIED;
  // A file the user made read-only is not replaced, as on Windows.
  if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0) return STG_E_ACCESSDENIED;
  out.reset(new CompoundFile(path, Mode::kReadWrite));
  return S_OK;
}

HRESULT CompoundFile::Open(const fs::path& path, Mode mode, std::unique_ptr<CompoundFile>& out) {
  out.reset();
  EnsureLibrary();
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status))
    return fs::is_directory(FolderOf(path), ec) ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
  if (fs::is_directory(status)) return STG_E_ACCESSDENIED;
  std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kMaxFileSize) return STG_E_INSUFFICIENTMEMORY;
  const bool writable = mode == Mode::kReadWrite;
  if (writable &&
      (::access(path.c_str(), W_OK) != 0 || ::access(FolderOf(path).c_str(), W_OK | X_OK) != 0))
    return STG_E_ACCESSDENIED;

  std::string bytes;
  DWORD error = ERROR_SUCCESS;
  if (!ReadWholeFile(path, bytes, &error)) return StgFromWin32(error, STG_E_READFAULT);
  if (bytes.size() > kMaxFileSize) return STG_E_INSUFFICIENTMEMORY;

  LayoutCheck layout = LayoutReader(bytes).Check();
  if (FAILED(layout.result)) return layout.result;
  // The root has no siblings; Windows ignores sibling links in its entry. libgsf follows
  // them before the root's own tree and drops every element it meets there, so a link
  // into the tree would make the file read (and save) as empty.
  std::memset(bytes.data() + layout.rootEntry + 0x44, 0xFF, 8);

  GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                         static_cast<gsf_off_t>(bytes.size()), FALSE);
  if (!input) return STG_E_INSUFFICIENTMEMORY;
  GError* gerror = nullptr;
  GsfInfile* infile = gsf_infile_msole_new(input, &gerror);
  g_object_unref(input);
  if (gerror) g_error_free(gerror);
  if (!infile) return STG_E_DOCFILECORRUPT;

  std::unique_ptr<CompoundFile> file(new CompoundFile(path, mode));
  bool intact = TreeLoader(bytes.size()).Load(infile, *file->root_) && layout.intact;
  g_object_unref(infile);  // before `bytes`, which the input reads from, goes away
  if (writable && !intact) return STG_E_DOCFILECORRUPT;
  out = std::move(file);
  return S_OK;
}

HRESULT CompoundFile::Commit() {
  if (!writable_) return STG_E_ACCESSDENIED;
  if (CountElements(*root_) > kMaxDirectoryEntries) return STG_E_INSUFFICIENTMEMORY;
  EnsureLibrary();
  std::string bytes;
  HRESULT hr = Serialize(*root_, bytes);
  if (FAILED(hr)) return hr;
  AtomicFileWriter writer(path_);
  if (!writer.Write(bytes) || !writer.Commit())
    return StgFromWin32(writer.Error(), STG_E_WRITEFAULT);
  return S_OK;
}

bool CompoundFile::HasSignature(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  return in.read(head, sizeof head) && std::memcmp(head, kCompoundSignature, sizeof head) == 0;
}

}  // namespace platform
