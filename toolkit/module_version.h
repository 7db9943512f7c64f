// The version record of a program or library of ours (the fixed file and product
// versions and the texts such as "ProductName"), read from its version note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/hresult.h"
#include "platform/version_note.h"

// The 20-byte record a library's optional "DllGetVersion" export fills.
struct DLLVERSIONINFO {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);

using DllGetVersionFunction = HRESULT(DLLVERSIONINFO*);

class CModuleVersion : public VS_FIXEDFILEINFO {
 public:
  CModuleVersion();
  virtual ~CModuleVersion();

  // Reads the version record of a module: null means the running program; otherwise the
  // path of a program or library file, where a relative path (a bare name) starts at the
  // program folder. A module loaded in this process is read from its memory, any
  // other from its file without loading it. True when a record with the fixed record's
  // signature (0xFEEF04BD) was read; the fixed record stays zero when the module has none.
  bool ReadModuleVersion(const char* moduleName = nullptr);

  // The text of that name in the record ("ProductName", "FileVersion", ...); empty when
  // absent or when no record was read.
  std::string GetVersionString(std::string_view name) const;

  // "Version %d.%02d.%04d.%04d" of the four file-version numbers.
  std::string GetFileVersionText() const;

  // The four file-version numbers, most significant first.
  unsigned FileVersionPart(int index) const;

  const std::string& GetModulePath() const { return path_; }
  std::uint16_t GetLanguage() const { return language_; }
  std::uint16_t GetCodePage() const { return codePage_; }

  // Calls the "DllGetVersion" export of a library in the program folder (a name without
  // a folder, or a full path inside it) with the record cleared and its size set to 20.
  // True when the library has the export and it reports success.
  static bool GetDllVersion(const char* libraryName, DLLVERSIONINFO& info);

 private:
  std::string block_;           // the whole version record as read
  std::uint16_t language_ = 0;  // of the first translation
  std::uint16_t codePage_ = 1252;
  std::string path_;
};
