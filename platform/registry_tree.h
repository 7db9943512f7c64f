// The settings store held in memory: keys with typed values, and its text form in the
// registry-export format. The file, locking and handles live in registry.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hresult.h"

namespace platform {

// Keys nest at most this deep below a root, as on Windows; deeper paths are refused.
constexpr std::size_t kMaxRegKeyDepth = 512;

struct RegistryValue {
  std::string name;  // as first stored; empty is the default value ("@")
  DWORD type = 0;
  std::string data;  // the raw bytes
};

// One key: values in the order they were first stored, sub-keys sorted by name. Names
// compare without regard to ASCII case (platform::CompareNoCase), as registry names do.
class RegistryKey {
 public:
  explicit RegistryKey(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  const std::vector<RegistryValue>& Values() const { return values_; }
  const std::vector<RegistryKey>& Children() const { return children_; }

  const RegistryValue* FindValue(std::string_view name) const;
  // True when the stored value changed (a new value, or other type or bytes).
  bool SetValue(std::string_view name, DWORD type, std::string_view data);
  bool DeleteValue(std::string_view name);

  const RegistryKey* FindChild(std::string_view name) const;
  RegistryKey* FindChild(std::string_view name);
  // The sub-key of that name, created when missing (*created tells which). The reference
  // is valid until the next change of this key's sub-keys.
  RegistryKey& Child(std::string_view name, bool* created = nullptr);
  bool DeleteChild(std::string_view name);
  // Removes all values and sub-keys; true when there was something to remove.
  bool Clear();

 private:
  std::string name_;
  std::vector<RegistryValue> values_;
  std::vector<RegistryKey> children_;
};

// The whole store: one top-level key per root ("HKEY_CURRENT_USER", ...), and the
// registry-export text form. Roots the program does not use are kept as they were read.
class RegistryTree {
 public:
  // A key below a root by path components; null when any part is missing.
  const RegistryKey* Find(std::string_view root, const std::vector<std::string>& path) const;
  RegistryKey* Find(std::string_view root, const std::vector<std::string>& path);
  // Creates the key and missing parents; *created is true when the key itself was new.
  RegistryKey& Create(std::string_view root, const std::vector<std::string>& path,
                      bool* created = nullptr);
  // Removes a key with everything below it; false when it did not exist.
  bool Remove(std::string_view root, const std::vector<std::string>& path);

  // "Windows Registry Editor Version 5.00", then one section per key, depth first.
  // Strings that the quoted form cannot carry exactly (no single trailing zero, control
  // characters, invalid UTF-8) and DWORDs not 4 bytes long are written as hex(n).
  std::string Format() const;

  // Reads the text form (UTF-8, optional byte-order mark, CR LF or LF). An empty file is
  // an empty store. False, with a reason naming the line, for anything else it cannot
  // read exactly; *out is then unchanged.
  static bool Parse(std::string_view text, RegistryTree* out, std::string* error);

 private:
  RegistryKey top_;  // its children are the roots
};

}  // namespace platform
