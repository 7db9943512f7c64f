#include "util/intl_language_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "util/po_file.h"

namespace {

const std::string kEmptyText;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

std::vector<std::string> SplitExtensions(std::string_view list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(",;", start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) out.push_back(Lowered(list.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

// Walks the entries of a folder in name order: each file whose extension (lowered) is in
// the list, and each sub-folder, goes to the step; a sub-folder is entered when the step
// answers true. The list is split at "," and ";"; an empty list takes every file. An
// exception thrown while handling one entry skips that entry.
template <class Step>
void WalkFolder(const std::filesystem::path& folder, std::string_view extensions, Step&& step) {
  const std::vector<std::string> wanted = SplitExtensions(extensions);
  std::vector<std::filesystem::directory_entry> entries(std::filesystem::directory_iterator(folder),
                                                        {});
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& entry : entries) {
    try {
      std::error_code error;
      if (entry.is_directory(error)) {
        if (step(entry.path())) WalkFolder(entry.path(), extensions, step);
        continue;
      }
      std::string extension = Lowered(entry.path().extension().string());
      if (wanted.empty() || std::find(wanted.begin(), wanted.end(), extension) != wanted.end())
        step(entry.path());
    } catch (const std::exception&) {
      // One unreadable entry does not end the walk.
    }
  }
}

}  // namespace

std::string ModuleKeyOf(std::string_view fileName, KeyCut cut) {
  if (std::size_t slash = fileName.find_last_of('/'); slash != std::string_view::npos)
    fileName.remove_prefix(slash + 1);
  std::size_t dot = cut == KeyCut::kFirstDot ? fileName.find('.') : fileName.rfind('.');
  return Lowered(fileName.substr(0, dot));
}

std::string Unescape(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
      out += text[i + 1] == 'n' ? '\n' : '\t';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

CIntlLanguageFile::CIntlLanguageFile(std::string defaultKey, std::filesystem::path programFolder)
    : defaultKey_(std::move(defaultKey)),
      programFolder_(programFolder.empty() ? ProgramFolder() : std::move(programFolder)) {}

std::filesystem::path CIntlLanguageFile::ProgramFolder() { return platform::ProgramDir(); }

const CIntlLanguageFile::ModuleLangData* CIntlLanguageFile::FindModuleData(
    std::string_view key) const {
  if (auto it = modules_.find(std::string(key)); it != modules_.end()) return it->second.get();
  if (!defaultKey_.empty() && defaultKey_ != key) {
    if (auto it = modules_.find(defaultKey_); it != modules_.end()) return it->second.get();
  }
  return nullptr;
}

const std::string& CIntlLanguageFile::LookupText(std::string_view key, const std::string& text,
                                                 LookupSide side) const {
  const bool wantSource = side == LookupSide::kSource;
  const ModuleLangData* tables = FindModuleData(key);
  if (!tables) return kEmptyText;
  auto it = tables->texts.find(text);
  if (it == tables->texts.end()) return kEmptyText;
  return (wantSource || it->second.empty()) ? it->first : it->second;
}

const std::string& CIntlLanguageFile::LookupId(std::string_view key, std::int32_t number,
                                               LookupSide side) const {
  const bool wantSource = side == LookupSide::kSource;
  const ModuleLangData* tables = FindModuleData(key);
  if (!tables) return kEmptyText;
  auto it = tables->ids.find(number);
  if (it == tables->ids.end()) return kEmptyText;
  return (wantSource || it->second.second.empty()) ? it->second.first : it->second.second;
}

HRESULT CIntlLanguageFilePo::Load(const std::string& path) {
  if (path != lastPath_) modules_.clear();
  if (!modules_.empty()) return S_OK;
  try {
    WalkFolder(programFolder_ / path, ".po",
               [this](const std::filesystem::path& file) { return LoadFile(file); });
  } catch (const std::exception&) {
    return E_FAIL;
  }
  lastPath_ = path;
  return modules_.empty() ? E_FAIL : S_OK;
}

bool CIntlLanguageFilePo::LoadFile(const std::filesystem::path& file) {
  std::vector<PoEntry> entries;
  ReadPoFile(file, &entries);  // a file that fails throws, and the walk skips it
  auto tables = std::make_shared<ModuleLangData>();
  for (PoEntry& entry : entries) {
    if (!entry.name.empty())
      tables->ids[entry.id] = {std::move(entry.msgid), std::move(entry.msgstr)};
    else
      tables->texts[Unescape(entry.msgid)] = Unescape(entry.msgstr);
  }
  modules_.emplace(ModuleKeyOf(file.filename().string(), KeyCut::kFirstDot), std::move(tables));
  return true;
}
