#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <system_error>
#include <utility>

#include "platform/loaded_module.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// True when path lies in dir or a folder below it; both already resolved.
bool IsInside(const fs::path& path, const fs::path& dir) {
  auto p = path.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++p) {
    if (d->empty()) continue;  // a trailing separator of dir
    if (p == path.end() || *p != *d) return false;
  }
  return p != path.end();
}

void SetText(std::string* text, std::string value) {
  if (text) *text = std::move(value);
}

}  // namespace

Module::~Module() { Free(); }

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

Module& Module::operator=(Module&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

fs::path Module::CheckedPath(const fs::path& path, DWORD& error, std::string* text) {
  if (!path.is_absolute()) {
    error = ERROR_MOD_NOT_FOUND;
    SetText(text, "libraries are loaded by full path only: " + path.string());
    return {};
  }
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  if (ec) {
    error = ERROR_MOD_NOT_FOUND;
    SetText(text, "no library " + path.string());
    return {};
  }
  fs::path programDir = fs::canonical(ProgramDir(), ec);
  if (ec || programDir.empty() || !IsInside(resolved, programDir)) {
    error = ERROR_ACCESS_DENIED;
    SetText(text, "library outside the program folder: " + resolved.string());
    return {};
  }
  error = ERROR_SUCCESS;
  return resolved;
}

DWORD Module::Open(const fs::path& path, int extraFlags) {
  Free();
  DWORD error = ERROR_SUCCESS;
  fs::path resolved = CheckedPath(path, error, &error_);
  if (error != ERROR_SUCCESS) return error;
  ::dlerror();
  void* handle = ::dlopen(resolved.c_str(), RTLD_NOW | RTLD_NODELETE | extraFlags);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error_ = why ? why : "the library could not be loaded";
    return (extraFlags & RTLD_NOLOAD) ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
  }
  handle_ = handle;
  path_ = std::move(resolved);
  error_.clear();
  return ERROR_SUCCESS;
}

DWORD Module::Load(const fs::path& path) { return Open(path, 0); }

DWORD Module::Find(const fs::path& path) { return Open(path, RTLD_NOLOAD); }

void* Module::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) {
    error_ = "no library loaded";
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(handle_, name);
  if (symbol == nullptr) {
    const char* why = ::dlerror();
    error_ = why ? why : std::string("no symbol ") + name;
  }
  return symbol;
}

const void* Module::Base() const {
  if (handle_ == nullptr) return nullptr;
  struct link_map* map = nullptr;
  if (::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
  for (const auto& m : LoadedModules()) {
    if (m.bias == map->l_addr && !m.isProgram && m.path == fs::path(map->l_name)) return m.base;
  }
  return nullptr;
}

void Module::Free() {
  if (handle_ != nullptr) {
    ::dlclose(handle_);  // RTLD_NODELETE: the library stays mapped
    handle_ = nullptr;
  }
  path_.clear();
}

}  // namespace platform
