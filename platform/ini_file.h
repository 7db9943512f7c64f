// Initialisation files ("QuorinLink.ini", manufacturing profiles) with the semantics of
// GetPrivateProfileInt, GetPrivateProfileString and WritePrivateProfileString.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hresult.h"

namespace platform {

// Every call reads the file afresh, as the Win32 functions do, so a change made by hand
// or by another process is seen at once. A missing or unreadable file reads as empty.
//
// The format: "[section]" lines, "key=value" lines, full-line ';' comments. Section and
// key names compare without regard to ASCII case; names and values are trimmed of spaces
// and tabs. The first section of a name and the first key of a name in it count. Any
// other line (no '=', "[" without "]", a key line before the first section) is ignored.
class IniFile {
 public:
  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& Path() const { return path_; }

  // The key's value as a number: optional sign, decimal or "0x" hexadecimal digits up to
  // the first other character (none: 0), wrapping to 32 bits as Win32 does ("-1" gives
  // 0xFFFFFFFF). A missing key or an empty value gives defaultValue.
  unsigned GetPrivateProfileInt(std::string_view section, std::string_view key,
                                int defaultValue) const;

  // As GetPrivateProfileStringA. With key null: the section's key names, each followed by a
  // zero, then a final zero; with section null too: the section names. Otherwise the value
  // (one pair of enclosing quotes removed), or defaultValue (null: "") without its trailing
  // blanks when the key is missing. Returns the characters copied without the final zero;
  // a value that does not fit is cut to size - 1 characters (returns size - 1), a list that
  // does not fit ends in two zeros (returns size - 2). size 0 copies nothing.
  DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                char* buffer, DWORD size) const;

  // The whole value without a length limit, by the same rules.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue = {}) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  // As WritePrivateProfileStringA: sets key=value in the section (created at the end when
  // missing, the key added after the section's last key); value null removes the key, key
  // null removes the section. Every other line is kept as it was. The file is written
  // whole to a temporary and renamed over the old one. False on failure (GetLastError()
  // gives the code; ERROR_INVALID_PARAMETER for a name or value the format cannot hold:
  // line breaks, '=' or a leading '[' or ';' in a key, ']' in a section name).
  bool WritePrivateProfileString(const char* section, const char* key, const char* value);

 private:
  std::filesystem::path path_;
};

}  // namespace platform
