// Initialisation files as GetPrivateProfileString reads them: every section and key of the
// file through each way of asking, into buffers of every size, then one write, which must
// change that key alone.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "support/fuzz_bytes.h"
#include "support/fuzz_check.h"
#include "support/scratch_file.h"

namespace {

// Reading stays cheap however many names a file holds.
constexpr std::size_t kMaxNames = 12;

bool HasZero(const std::string& text) { return text.find('\0') != std::string::npos; }

// A list answer (names, each ended by a zero) in a buffer of `size` bytes.
void CheckList(const platform::IniFile& ini, const char* section, DWORD size) {
  std::unique_ptr<char[]> buffer(new char[size + 1]);
  const DWORD n = ini.GetPrivateProfileString(section, nullptr, nullptr, buffer.get(), size);
  if (size == 0) return FUZZ_CHECK(n == 0);
  FUZZ_CHECK(n < size);
  FUZZ_CHECK(buffer[n] == '\0');
  // A list that fits ends its last name with a zero; one cut short ends in two zeros.
  FUZZ_CHECK(n == 0 || buffer[n - 1] == '\0' || (n == size - 2 && buffer[n + 1] == '\0'));
}

// A value answer: the value cut to size - 1 characters and its zero.
void CheckValue(const platform::IniFile& ini, const std::string& section, const std::string& key,
                const std::string& value, DWORD size) {
  std::unique_ptr<char[]> buffer(new char[size + 1]);
  const DWORD n =
      ini.GetPrivateProfileString(section.c_str(), key.c_str(), "default", buffer.get(), size);
  if (size == 0) return FUZZ_CHECK(n == 0);
  FUZZ_CHECK(n == std::min<std::size_t>(value.size(), size - 1));
  FUZZ_CHECK(std::memcmp(buffer.get(), value.data(), n) == 0);
  FUZZ_CHECK(buffer[n] == '\0');
}

using Entries = std::vector<std::pair<std::string, std::string>>;  // section, key

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzBytes input(data, size);
  const DWORD bufferSize = input.Byte() % 40;
  const bool updateExisting = input.Byte() & 1;
  platform::IniFile ini(fuzz::WriteScratchFile("profile.ini", input.Rest()));

  CheckList(ini, nullptr, bufferSize);
  Entries entries;
  std::vector<std::string> values;
  std::vector<std::string> sections = ini.SectionNames();
  if (sections.size() > kMaxNames) sections.resize(kMaxNames);
  for (const std::string& section : sections) {
    if (HasZero(section)) continue;
    CheckList(ini, section.c_str(), bufferSize);
    std::vector<std::string> keys = ini.KeyNames(section);
    if (keys.size() > kMaxNames) keys.resize(kMaxNames);
    for (const std::string& key : keys) {
      if (HasZero(key)) continue;
      const std::string value = ini.GetString(section, key, "default");
      CheckValue(ini, section, key, value, bufferSize);
      ini.GetPrivateProfileInt(section, key, -7);
      entries.emplace_back(section, key);
      values.push_back(value);
    }
  }

  // One write into the first section: an existing key or a new one.
  const std::string section =
      sections.empty() || HasZero(sections.front()) ? "Added" : sections.front();
  const std::string key = updateExisting && !entries.empty() && entries.front().first == section
                              ? entries.front().second
                              : "FuzzAddedKey";
  const std::string value = "written value";
  if (!ini.WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str())) return 0;
  FUZZ_CHECK(ini.GetString(section, key) == value);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool same = platform::EqualsNoCase(entries[i].first, section) &&
                      platform::EqualsNoCase(entries[i].second, key);
    if (!same)
      FUZZ_CHECK(ini.GetString(entries[i].first, entries[i].second, "default") == values[i]);
  }
  return 0;
}
