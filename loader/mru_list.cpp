/*
 * Keeps a bounded list of recent file names and mirrors it in the registry. In memory the newest
 * entry is last, while the registry numbers the newest as 1, so Load counts down and Store writes
 * the reversed copy. Changes stay in memory until Store is called.
 */
#include "loader/mru_list.h"

#include <strings.h>
#include <algorithm>

#include "loader/loader_settings.h"
#include "platform/registry.h"

namespace loader {

namespace {

// Ignores case, so "A.qcf" and "a.qcf" count as one file.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string DocumentName(std::size_t i) { return "Document" + std::to_string(i); }

}  // namespace

void MruList::Load() {
  DWORD count = 0;
  if (platform::RegGetDword(platform::HKEY_CURRENT_USER, kMruKey, "DocumentCount", &count) !=
      ERROR_SUCCESS)
    return;
  // A stored 0 becomes 1 and a stored 50 becomes 19, which keeps the capacity usable and within
  // the indexes that Store cleans up.
  capacity_ = std::clamp<std::size_t>(count, 1, kMaxStoredIndex);
  entries_.clear();
  // Counting down puts Document1 in last, at the newest end. Gaps and unusable names are skipped.
  for (std::size_t i = capacity_; i >= 1; --i) {
    std::string name;
    if (platform::RegGetString(platform::HKEY_CURRENT_USER, kMruKey, DocumentName(i), &name) ==
            ERROR_SUCCESS &&
        !name.empty() && name.size() <= kMaxName)
      entries_.push_back(name);
  }
}

void MruList::Store() const {
  platform::HKEY key = nullptr;
  if (platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, kMruKey, 0, platform::KEY_ALL_ACCESS,
                               &key) != ERROR_SUCCESS)
    return;
  const DWORD count = static_cast<DWORD>(capacity_);
  platform::RegSetValueEx(key, "DocumentCount", platform::REG_DWORD, &count, sizeof count);
  const std::vector<std::string> newest = NewestFirst();
  // The size written includes the terminating zero, as REG_SZ data requires.
  for (std::size_t i = 1; i <= newest.size(); ++i)
    platform::RegSetValueEx(key, DocumentName(i), platform::REG_SZ, newest[i - 1].c_str(),
                            static_cast<DWORD>(newest[i - 1].size() + 1));
  // With three entries this deletes Document4 to Document19, so removed names do not come back at
  // the next Load.
  for (std::size_t i = newest.size() + 1; i <= kMaxStoredIndex; ++i)
    platform::RegDeleteValue(key, DocumentName(i));
  platform::RegCloseKey(key);
}

bool MruList::Add(const std::string& name) {
  if (name.empty() || name.size() > kMaxName) return false;
  // Done before the trimming, so adding a name again to a full list moves it up without pushing
  // out another entry.
  Remove(name);
  while (entries_.size() >= capacity_) entries_.erase(entries_.begin());
  entries_.push_back(name);
  return true;
}

void MruList::Remove(const std::string& name) {
  std::erase_if(entries_, [&](const std::string& e) { return SameName(e, name); });
}

std::vector<std::string> MruList::NewestFirst() const {
  return {entries_.rbegin(), entries_.rend()};
}

}  // namespace loader
