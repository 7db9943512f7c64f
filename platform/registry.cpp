#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/paths.h"
#include "platform/registry_tree.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::uintptr_t kFirstHandle = 0x1000;

struct RootInfo {
  HKEY handle;
  const char* name;
};

const RootInfo kRoots[] = {
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
};

const char* RootName(HKEY key) {
  for (const auto& r : kRoots) {
    if (r.handle == key) return r.name;
  }
  return nullptr;
}

// What an open handle refers to: a key path, not a node, because the tree is re-read
// whenever another process saves the file.
struct OpenKey {
  std::string root;
  std::vector<std::string> path;
  REGSAM access = 0;
};

// Identity of the file as last read, to notice another process's save.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};

  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// One change, kept so that it can be applied again to a freshly read file.
struct Change {
  enum class Kind { kCreateKey, kSetValue, kDeleteValue, kDeleteKey, kClearKey, kRemoveTree };
  Kind kind;
  std::string root;
  std::vector<std::string> path;
  std::string name;
  DWORD type = 0;
  std::string data;
};

struct Outcome {
  DWORD result = ERROR_SUCCESS;
  bool changed = false;
};

Outcome Apply(const Change& c, RegistryTree& tree) {
  switch (c.kind) {
    case Change::Kind::kCreateKey: {
      bool created = false;
      tree.Create(c.root, c.path, &created);
      return {ERROR_SUCCESS, created};
    }
    case Change::Kind::kSetValue:
      // A key that vanished (deleted by another process) comes back rather than losing
      // the value.
      return {ERROR_SUCCESS, tree.Create(c.root, c.path).SetValue(c.name, c.type, c.data)};
    case Change::Kind::kDeleteValue: {
      RegistryKey* key = tree.Find(c.root, c.path);
      bool removed = key && key->DeleteValue(c.name);
      return {removed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND, removed};
    }
    case Change::Kind::kDeleteKey: {
      RegistryKey* key = tree.Find(c.root, c.path);
      if (!key) return {ERROR_FILE_NOT_FOUND, false};
      if (!key->Children().empty()) return {ERROR_ACCESS_DENIED, false};
      tree.Remove(c.root, c.path);
      return {ERROR_SUCCESS, true};
    }
    case Change::Kind::kClearKey: {
      RegistryKey* key = tree.Find(c.root, c.path);
      if (!key) return {ERROR_FILE_NOT_FOUND, false};
      return {ERROR_SUCCESS, key->Clear()};
    }
    case Change::Kind::kRemoveTree: {
      bool removed = tree.Remove(c.root, c.path);
      return {removed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND, removed};
    }
  }
  return {ERROR_INVALID_PARAMETER, false};
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// flock on "<file>.lock", held for one read-modify-write.
class FileLock {
 public:
  explicit FileLock(const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path lockPath = file;
    lockPath += ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      error_ = Win32FromErrno(errno);
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error_ = Win32FromErrno(errno);
        break;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  DWORD Error() const { return error_; }

 private:
  int fd_ = -1;
  DWORD error_ = ERROR_SUCCESS;
};

class Store {
 public:
  std::mutex mu;

  const fs::path& Path() {
    if (!pathChosen_) {
      const char* env = std::getenv("QUORIN_REGISTRY");
      path_ = (env && *env) ? fs::path(env) : ConfigDir() / "registry.reg";
      pathChosen_ = true;
    }
    return path_;
  }

  void SetPath(const fs::path& p) {
    FlushPending();
    path_ = p;
    pathChosen_ = true;
    fileTree_ = RegistryTree();
    stamp_.reset();
    readError_ = ERROR_SUCCESS;
  }

  // The tree as this process sees it now: the file plus its own deferred changes.
  const RegistryTree& Current() {
    Refresh(FileLockState::kNotHeld);
    return pending_.empty() ? fileTree_ : view_;
  }

  DWORD Modify(const Change& c) {
    if (deferDepth_ > 0) {
      Refresh(FileLockState::kNotHeld);
      if (readError_ != ERROR_SUCCESS) return readError_;
      if (pending_.empty()) view_ = fileTree_;
      Outcome o = Apply(c, view_);
      if (o.result == ERROR_SUCCESS && o.changed) pending_.push_back(c);
      return o.result;
    }
    FileLock lock(Path());
    if (lock.Error() != ERROR_SUCCESS) return lock.Error();
    Refresh(FileLockState::kHeld);
    if (readError_ != ERROR_SUCCESS) return readError_;
    Outcome o = Apply(c, fileTree_);
    if (o.result != ERROR_SUCCESS || !o.changed) return o.result;
    return WriteFile();
  }

  void BeginDefer() { ++deferDepth_; }

  DWORD EndDefer() {
    if (deferDepth_ > 0 && --deferDepth_ > 0) return ERROR_SUCCESS;
    return FlushPending();
  }

  DWORD FlushPending() {
    if (pending_.empty()) return ERROR_SUCCESS;
    std::vector<Change> changes = std::move(pending_);
    pending_.clear();
    view_ = RegistryTree();
    FileLock lock(Path());
    if (lock.Error() != ERROR_SUCCESS) return lock.Error();
    Refresh(FileLockState::kHeld);
    if (readError_ != ERROR_SUCCESS) return readError_;
    bool changed = false;
    for (const auto& c : changes) changed |= Apply(c, fileTree_).changed;
    return changed ? WriteFile() : ERROR_SUCCESS;
  }

  std::unordered_map<std::uintptr_t, OpenKey> handles;
  std::uintptr_t nextHandle = kFirstHandle;

 private:
  std::optional<FileStamp> Stat(DWORD* error) {
    struct stat st {};
    *error = ERROR_SUCCESS;
    if (::stat(Path().c_str(), &st) != 0) {
      if (errno == ENOENT) return FileStamp{};
      *error = Win32FromErrno(errno);
      return std::nullopt;
    }
    return FileStamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }

  // Whether the caller holds the file lock (needed to move a damaged file aside).
  enum class FileLockState { kNotHeld, kHeld };
  // Re-reads the file when it changed since it was last read.
  void Refresh(FileLockState lockState) {
    const bool haveLock = lockState == FileLockState::kHeld;
    DWORD err;
    std::optional<FileStamp> now = Stat(&err);
    if (!now) {
      readError_ = err;
      return;
    }
    if (stamp_ && *stamp_ == *now) return;
    RegistryTree tree;
    if (now->exists) {
      std::string text;
      if (!ReadWholeFile(Path(), text, &err)) {
        if (err == ERROR_FILE_NOT_FOUND) return Refresh(lockState);  // replaced meanwhile
        readError_ = err;
        return;
      }
      std::string why;
      if (!RegistryTree::Parse(text, &tree, &why)) {
        if (!haveLock) {
          FileLock lock(Path());
          return Refresh(FileLockState::kHeld);
        }
        SetDamaged(*now, why);
        return;
      }
    }
    SetTree(std::move(tree), *now);
  }

  void SetTree(RegistryTree tree, const FileStamp& stamp) {
    fileTree_ = std::move(tree);
    stamp_ = stamp;
    readError_ = ERROR_SUCCESS;
    if (!pending_.empty()) {
      view_ = fileTree_;
      for (const auto& c : pending_) Apply(c, view_);
    }
  }

  // The file cannot be parsed: keep it aside, never write over it.
  void SetDamaged(const FileStamp& stamp, const std::string& why) {
    fs::path aside = Path();
    aside += ".damaged-" + TimeStamp();
    for (int n = 1; fs::exists(aside) && n < 1000; ++n) {
      aside = Path();
      aside += ".damaged-" + TimeStamp() + "-" + std::to_string(n);
    }
    if (::rename(Path().c_str(), aside.c_str()) == 0) {
      std::fprintf(stderr,
                   "QuorinLink: the settings file %s could not be read (%s); it was kept "
                   "as %s and the settings start empty.\n",
                   Path().c_str(), why.c_str(), aside.c_str());
      SetTree(RegistryTree(), FileStamp{});
      return;
    }
    int renameErrno = errno;
    if (!reportedStamp_ || !(*reportedStamp_ == stamp)) {
      std::fprintf(stderr,
                   "QuorinLink: the settings file %s could not be read (%s) nor moved aside "
                   "(%s); settings start empty and will not be saved.\n",
                   Path().c_str(), why.c_str(), std::strerror(renameErrno));
      reportedStamp_ = stamp;
    }
    fileTree_ = RegistryTree();
    stamp_ = stamp;
    readError_ = ERROR_INVALID_DATA;
  }

  DWORD WriteFile() {
    DWORD err = ERROR_SUCCESS;
    if (!WriteFileAtomically(Path(), fileTree_.Format(), &err)) {
      stamp_.reset();  // re-read what the file really holds
      return err != ERROR_SUCCESS ? err : ERROR_WRITE_FAULT;
    }
    DWORD statErr;
    std::optional<FileStamp> now = Stat(&statErr);
    if (now) {
      stamp_ = *now;
    } else {
      stamp_.reset();
    }
    return ERROR_SUCCESS;
  }

  bool pathChosen_ = false;
  fs::path path_;
  RegistryTree fileTree_;           // what the file held when last read or written
  std::optional<FileStamp> stamp_;  // of that read; none: read again
  std::optional<FileStamp> reportedStamp_;
  DWORD readError_ = ERROR_SUCCESS;
  int deferDepth_ = 0;
  std::vector<Change> pending_;
  RegistryTree view_;  // fileTree_ with pending_ applied, while any are pending
};

Store& TheStore() {
  static Store store;
  return store;
}

bool IsStorableName(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Splits "a\b\c" into components; a single trailing backslash is allowed.
DWORD SplitSubKey(std::string_view subKey, std::vector<std::string>* parts) {
  if (!subKey.empty() && subKey.back() == '\\') subKey.remove_suffix(1);
  if (subKey.empty()) return ERROR_SUCCESS;
  std::size_t start = 0;
  while (true) {
    std::size_t sep = subKey.find('\\', start);
    std::string_view part = subKey.substr(start, sep == std::string_view::npos ? sep : sep - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxRegKeyNameLength || !IsStorableName(part) ||
        parts->size() >= kMaxRegKeyDepth) {
      return ERROR_INVALID_PARAMETER;
    }
    parts->emplace_back(part);
    if (sep == std::string_view::npos) return ERROR_SUCCESS;
    start = sep + 1;
  }
}

// Resolves a handle (root or open key) to the key path it names. Caller holds the mutex.
DWORD Resolve(Store& s, HKEY key, OpenKey* out) {
  if (const char* root = RootName(key)) {
    *out = OpenKey{root, {}, KEY_ALL_ACCESS};
    return ERROR_SUCCESS;
  }
  auto it = s.handles.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
  *out = it->second;
  return ERROR_SUCCESS;
}

DWORD ResolveSub(Store& s, HKEY key, std::string_view subKey, OpenKey* out) {
  DWORD r = Resolve(s, key, out);
  if (r != ERROR_SUCCESS) return r;
  return SplitSubKey(subKey, &out->path);
}

bool Allowed(const OpenKey& k, REGSAM right) { return (k.access & right) == right; }

HKEY NewHandle(Store& s, OpenKey key) {
  std::uintptr_t id = s.nextHandle++;
  while (RootName(reinterpret_cast<HKEY>(id)) || s.handles.count(id)) id = s.nextHandle++;
  s.handles.emplace(id, std::move(key));
  return reinterpret_cast<HKEY>(id);
}

DWORD CopyData(const std::string& bytes, void* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(bytes.size());
  if (data) {
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, bytes.data(), needed);
  }
  *size = needed;
  return ERROR_SUCCESS;
}

// Runs fn(store, key) under the store's lock once the handle and sub-key path resolved and
// the handle holds `right` (roots hold every right).
template <typename Fn>
DWORD OnKey(HKEY handle, std::string_view subKey, REGSAM right, Fn fn) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.mu);
  OpenKey k;
  DWORD r = ResolveSub(s, handle, subKey, &k);
  if (r != ERROR_SUCCESS) return r;
  if (!Allowed(k, right)) return ERROR_ACCESS_DENIED;
  return fn(s, k);
}

// OnKey for reads: fn(node) gets the key as this process sees it now.
template <typename Fn>
DWORD OnExistingKey(HKEY handle, std::string_view subKey, REGSAM right, Fn fn) {
  return OnKey(handle, subKey, right, [&](Store& s, const OpenKey& k) -> DWORD {
    const RegistryKey* node = s.Current().Find(k.root, k.path);
    return node ? fn(*node) : ERROR_FILE_NOT_FOUND;
  });
}

DWORD GetTyped(HKEY root, std::string_view subKey, std::string_view name, DWORD wantType,
               std::string* bytes) {
  return OnExistingKey(root, subKey, 0, [&](const RegistryKey& node) -> DWORD {
    const RegistryValue* v = node.FindValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (v->type != wantType) return ERROR_INVALID_DATA;
    *bytes = v->data;
    return ERROR_SUCCESS;
  });
}

}  // namespace

DWORD RegOpenKeyEx(HKEY root, std::string_view subKey, DWORD /*options*/, REGSAM access,
                   HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return OnKey(root, subKey, 0, [&](Store& s, OpenKey& k) -> DWORD {
    if (!s.Current().Find(k.root, k.path)) return ERROR_FILE_NOT_FOUND;
    k.access = access;
    *result = NewHandle(s, std::move(k));
    return ERROR_SUCCESS;
  });
}

DWORD RegCreateKeyEx(HKEY root, std::string_view subKey, DWORD /*options*/, REGSAM access,
                     HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return OnKey(root, subKey, 0, [&](Store& s, OpenKey& k) -> DWORD {
    bool exists = s.Current().Find(k.root, k.path) != nullptr;
    if (!exists) {
      if (!Allowed(k, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;  // the parent's right
      DWORD r = s.Modify({Change::Kind::kCreateKey, k.root, k.path, {}, 0, {}});
      if (r != ERROR_SUCCESS) return r;
    }
    if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    k.access = access;
    *result = NewHandle(s, std::move(k));
    return ERROR_SUCCESS;
  });
}

DWORD RegCloseKey(HKEY key) {
  if (RootName(key)) return ERROR_SUCCESS;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.mu);
  return s.handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                : ERROR_INVALID_HANDLE;
}

DWORD RegQueryValueEx(HKEY key, std::string_view name, DWORD* type, void* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  return OnExistingKey(key, {}, KEY_QUERY_VALUE, [&](const RegistryKey& node) -> DWORD {
    const RegistryValue* v = node.FindValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    return CopyData(v->data, data, size);
  });
}

DWORD RegSetValueEx(HKEY key, std::string_view name, DWORD type, const void* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (!IsStorableName(name)) return ERROR_INVALID_PARAMETER;
  return OnKey(key, {}, KEY_SET_VALUE, [&](Store& s, const OpenKey& k) {
    std::string bytes(static_cast<const char*>(data), size);
    return s.Modify(
        {Change::Kind::kSetValue, k.root, k.path, std::string(name), type, std::move(bytes)});
  });
}

DWORD RegDeleteValue(HKEY key, std::string_view name) {
  return OnKey(key, {}, KEY_SET_VALUE, [&](Store& s, const OpenKey& k) {
    return s.Modify({Change::Kind::kDeleteValue, k.root, k.path, std::string(name), 0, {}});
  });
}

DWORD RegDeleteKey(HKEY key, std::string_view subKey) {
  return OnKey(key, subKey, 0, [&](Store& s, const OpenKey& k) -> DWORD {
    if (k.path.empty()) return ERROR_ACCESS_DENIED;  // a root cannot go
    return s.Modify({Change::Kind::kDeleteKey, k.root, k.path, {}, 0, {}});
  });
}

DWORD RegDeleteTree(HKEY key, std::string_view subKey) {
  Change::Kind kind = subKey.empty() ? Change::Kind::kClearKey : Change::Kind::kRemoveTree;
  return OnKey(key, subKey, 0, [&](Store& s, const OpenKey& k) {
    return s.Modify({kind, k.root, k.path, {}, 0, {}});
  });
}

DWORD RegEnumKeyEx(HKEY key, DWORD index, std::string* name) {
  if (!name) return ERROR_INVALID_PARAMETER;
  return OnExistingKey(key, {}, KEY_ENUMERATE_SUB_KEYS, [&](const RegistryKey& node) -> DWORD {
    if (index >= node.Children().size()) return ERROR_NO_MORE_ITEMS;
    *name = node.Children()[index].Name();
    return ERROR_SUCCESS;
  });
}

DWORD RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type, void* data, DWORD* size) {
  if (!name || (data && !size)) return ERROR_INVALID_PARAMETER;
  return OnExistingKey(key, {}, KEY_QUERY_VALUE, [&](const RegistryKey& node) -> DWORD {
    if (index >= node.Values().size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& v = node.Values()[index];
    *name = v.name;
    if (type) *type = v.type;
    return CopyData(v.data, data, size);
  });
}

DWORD RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values) {
  return OnExistingKey(key, {}, 0, [&](const RegistryKey& node) {
    if (subKeys) *subKeys = static_cast<DWORD>(node.Children().size());
    if (values) *values = static_cast<DWORD>(node.Values().size());
    return ERROR_SUCCESS;
  });
}

DWORD RegGetDword(HKEY root, std::string_view subKey, std::string_view name, DWORD* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  std::string bytes;
  DWORD r = GetTyped(root, subKey, name, REG_DWORD, &bytes);
  if (r != ERROR_SUCCESS) return r;
  if (bytes.size() != 4) return ERROR_INVALID_DATA;
  *out = ReadLe32(AsBytes(bytes), 0);
  return ERROR_SUCCESS;
}

DWORD RegGetString(HKEY root, std::string_view subKey, std::string_view name, std::string* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  std::string bytes;
  DWORD r = GetTyped(root, subKey, name, REG_SZ, &bytes);
  if (r != ERROR_SUCCESS) return r;
  *out = bytes.substr(0, bytes.find('\0'));
  return ERROR_SUCCESS;
}

void Registry::SetFilePath(const fs::path& path) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.mu);
  s.SetPath(path);
}

fs::path Registry::FilePath() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.mu);
  return s.Path();
}

DWORD Registry::Flush() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.mu);
  return s.FlushPending();
}

Registry::DeferWrites::DeferWrites() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.mu);
  s.BeginDefer();
}

Registry::DeferWrites::~DeferWrites() {
  if (!ended_) Commit();
}

DWORD Registry::DeferWrites::Commit() {
  if (ended_) return ERROR_SUCCESS;
  ended_ = true;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.mu);
  return s.EndDefer();
}

}  // namespace platform
