/*
 * Reads a module's version record and answers questions about it. ReadModuleVersion has to run
 * first: it fetches the record from memory or from the file, copies the fixed part into the base
 * structure and keeps the whole record with its first language and code page. The text lookup and
 * the file-version numbers then work from that stored state. GetDllVersion stands apart and asks a
 * library's own export instead.
 */
#include "toolkit/module_version.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/loaded_module.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// A name without a folder means the file of that name beside the program; relative paths
// start there too, never at the current folder.
fs::path ModulePath(const char* name) {
  fs::path path(name);
  return path.is_absolute() ? path : platform::ProgramDir() / path;
}

}  // namespace

CModuleVersion::CModuleVersion() : VS_FIXEDFILEINFO{} {}

CModuleVersion::~CModuleVersion() = default;

bool CModuleVersion::ReadModuleVersion(const char* moduleName) {
  // Everything is reset first, so an object used again shows nothing of the previous module when
  // this read fails.
  codePage_ = 1252;
  language_ = 0;
  static_cast<VS_FIXEDFILEINFO&>(*this) = VS_FIXEDFILEINFO{};
  block_.clear();
  path_.clear();

  std::string block;
  DWORD error = ERROR_SUCCESS;
  if (moduleName == nullptr) {
    path_ = platform::ProgramModule().path.string();
    error = platform::ReadProgramVersionNote(block);
  } else {
    const fs::path path = ModulePath(moduleName);
    path_ = path.string();
    error = platform::LoadedModuleOfFile(path) ? platform::ReadLoadedVersionNote(path, block)
                                               : platform::ReadVersionNoteFromFile(path, block);
  }
  if (error != ERROR_SUCCESS) return false;

  auto fixed = platform::QueryVersionValue(block, "\\");
  if (!fixed || fixed->size() < sizeof(VS_FIXEDFILEINFO)) return false;
  block_ = std::move(block);
  std::memcpy(static_cast<VS_FIXEDFILEINFO*>(this), fixed->data(), sizeof(VS_FIXEDFILEINFO));

  auto translation = platform::QueryVersionValue(block_, "\\VarFileInfo\\Translation");
  if (translation && translation->size() >= 4) {
    auto word = [&](std::size_t at) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>((*translation)[at]) |
                                        (static_cast<unsigned char>((*translation)[at + 1]) << 8));
    };
    // Two little-endian words, language then code page: the bytes 09 04 E4 04 give 0x0409 and
    // 0x04E4 (1252). Without a translation the defaults 0 and 1252 stay.
    language_ = word(0);
    codePage_ = word(2);
  }
  return dwSignature == VS_FFI_SIGNATURE;
}

std::string CModuleVersion::GetVersionString(std::string_view name) const {
  if (block_.empty()) return {};
  char key[64];
  // Language 0x0409 with code page 1252 gives the key part "040904e4". The name is appended
  // outside this fixed buffer, so the buffer does not limit its length.
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\", language_, codePage_);
  auto value = platform::QueryVersionValue(block_, std::string(key).append(name));
  return value ? std::string(*value) : std::string();
}

unsigned CModuleVersion::FileVersionPart(int index) const {
  switch (index) {
    case 0: return dwFileVersionMS >> 16;
    case 1: return dwFileVersionMS & 0xFFFF;
    case 2: return dwFileVersionLS >> 16;
    case 3: return dwFileVersionLS & 0xFFFF;
    default: return 0;
  }
}

std::string CModuleVersion::GetFileVersionText() const {
  char text[64];
  // For example, dwFileVersionMS 0x0002000A and dwFileVersionLS 0x00030118 give "Version
  // 2.10.0003.0280".
  std::snprintf(text, sizeof text, "Version %d.%02d.%04d.%04d",
                static_cast<int>(FileVersionPart(0)), static_cast<int>(FileVersionPart(1)),
                static_cast<int>(FileVersionPart(2)), static_cast<int>(FileVersionPart(3)));
  return text;
}

bool CModuleVersion::GetDllVersion(const char* libraryName, DLLVERSIONINFO& info) {
  info = DLLVERSIONINFO{};
  // The size is filled in before the export is called; when the function returns false without
  // reaching that call, info holds zeros apart from this size.
  info.cbSize = sizeof(DLLVERSIONINFO);
  if (libraryName == nullptr) return false;
  platform::Module library;
  if (library.Load(ModulePath(libraryName)) != ERROR_SUCCESS) return false;
  auto* getVersion = library.Function<DllGetVersionFunction>("DllGetVersion");
  return getVersion != nullptr && SUCCEEDED(getVersion(&info));
}
