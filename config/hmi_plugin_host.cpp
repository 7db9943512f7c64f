#include "config/hmi_plugin_host.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <system_error>

#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "config/hmi_plugin_dialogs.h"
#include "config/quorin_hmi_data.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "toolkit/module_version.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/translated_strings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kExpectedVersionMs = (4u << 16) | 10u;
constexpr std::uint32_t kExpectedVersionLs = (2004u << 16) | 906u;

// A library that answers every index would keep the enumeration going for ever.
constexpr std::int32_t kMaxEditorsPerLibrary = 256;

constexpr int kUserDataFileId = kUserData1File.id;
constexpr std::size_t kModuleConfigIdBytes = 16;

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The pattern's one '*' stands for any run of characters; the rest compares without case,
// as the Windows file search matches.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return EqualNoCase(name, pattern);
  const std::string_view head = pattern.substr(0, star);
  const std::string_view tail = pattern.substr(star + 1);
  return name.size() >= head.size() + tail.size() &&
         EqualNoCase(name.substr(0, head.size()), head) &&
         EqualNoCase(name.substr(name.size() - tail.size()), tail);
}

std::vector<fs::path> MatchingLibraries(const fs::path& folder, std::string_view pattern) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (MatchesPattern(it->path().filename().string(), pattern)) files.push_back(it->path());
  }
  // The order of a directory listing is the file system's; name order is the same on every
  // machine.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

HmiPluginEntry EntryOf(const std::string& fileName, std::int32_t index, const HmiPluginInfo& info) {
  HmiPluginEntry entry;
  entry.fileName = fileName;
  entry.index = index;
  entry.name = info.name ? info.name : "";
  entry.description = info.description ? info.description : "";
  entry.wizardName = info.wizardName ? info.wizardName : "";
  entry.hasWizard = !entry.wizardName.empty();
  entry.id = info.id;
  return entry;
}

FlashFileRecordPtr InstrumentUserData() {
  CTargetDataMgr* data = GetTargetDataMgr();
  if (!data) return nullptr;
  const QuorinFileMgrPtr files = data->GetFileMgr();
  return files ? files->GetRecord(kUserDataFileId) : nullptr;
}

void SaveDefaultEditor(const GUID& id) {
  CSysSettings& settings = GetSysSettings();
  settings.quorinHmiGuid = id;
  settings.SaveToRegistry();
}

}  // namespace

HmiSelectionMode HmiSelectionModeForKeys(const KeyModifiers& keys) {
  if (keys.shift) return kHmiSelectAdvanced;
  if (keys.ctrl) return kHmiSelectForgetDefault;
  return kHmiSelectNormal;
}

bool IsAcceptedPluginVersion(std::uint32_t versionMs, std::uint32_t versionLs) {
  return versionMs == kExpectedVersionMs && versionLs >= kExpectedVersionLs;
}

std::string PluginVersionLine(std::string_view fileName, const VS_FIXEDFILEINFO* version) {
  std::string line(fileName);
  if (!version) return line + kPluginNoVersionText;
  char text[128];
  std::snprintf(
      text, sizeof text, kPluginVersionText, static_cast<int>(version->dwFileVersionMS >> 16),
      static_cast<int>(version->dwFileVersionMS & 0xFFFF),
      static_cast<int>(version->dwFileVersionLS >> 16),
      static_cast<int>(version->dwFileVersionLS & 0xFFFF),
      static_cast<int>(kExpectedVersionMs >> 16), static_cast<int>(kExpectedVersionMs & 0xFFFF),
      static_cast<int>(kExpectedVersionLs >> 16), static_cast<int>(kExpectedVersionLs & 0xFFFF));
  return line + text;
}

void CheckPluginVersion(const fs::path& file, std::string& message) {
  CModuleVersion version;
  const bool hasVersion = version.ReadModuleVersion(file.c_str());
  if (hasVersion && IsAcceptedPluginVersion(version.dwFileVersionMS, version.dwFileVersionLS))
    return;
  if (!message.empty()) message += "\n";
  message += PluginVersionLine(file.filename().string(), hasVersion ? &version : nullptr);
}

CHmiPluginHost::CHmiPluginHost(fs::path folder, ModuleConfigFileSource moduleConfigFile)
    : folder_(folder.empty() ? platform::ProgramDir() : std::move(folder)),
      moduleConfigFile_(moduleConfigFile ? std::move(moduleConfigFile)
                                         : ModuleConfigFileSource(InstrumentUserData)) {}

void CHmiPluginHost::EnsurePluginList() {
  if (entries_.empty()) EnumeratePlugins();
}

void CHmiPluginHost::EnumeratePlugins() {
  const std::vector<fs::path> files = MatchingLibraries(folder_, kHmiPluginPattern);
  if (files.empty()) return;
  for (const fs::path& file : files) {
    // A library with a wrong version is listed all the same; the message blocks the
    // editor command later.
    CheckPluginVersion(file, versionMessage_);
    platform::Module module;
    if (module.Load(file) != ERROR_SUCCESS) continue;
    HmiPluginBinding binding;
    if (!BindPlugin(module, binding)) continue;
    const std::string fileName = file.filename().string();
    for (std::int32_t index = 0; index < kMaxEditorsPerLibrary; ++index) {
      HmiPluginInfo info{};
      if (binding.GetInfo(index, &info) != 0) break;
      HmiPluginEntry entry = EntryOf(fileName, index, info);
      if (index == 0 && IsDirectFileEditor(entry.id)) {
        advanced_ = std::move(entry);
      } else {
        entries_.push_back(std::move(entry));
      }
    }
  }
  entries_.push_back(advanced_);
}

GUID CHmiPluginHost::GetModuleConfigGuid() const {
  const FlashFileRecordPtr record = moduleConfigFile_ ? moduleConfigFile_() : nullptr;
  if (!record || record->LengthWords() <= 15) return GUID_NULL;
  const std::uint8_t* payload = FileRecordPayload(record.get());
  if (!payload || FileRecordPayloadBytes(record.get()) < kModuleConfigIdBytes) return GUID_NULL;
  return platform::GuidFromBytes(
      std::span<const std::uint8_t, kModuleConfigIdBytes>(payload, kModuleConfigIdBytes));
}

bool CHmiPluginHost::LoadAndBind(const HmiPluginEntry& entry, HmiPluginBinding& binding) const {
  platform::Module module;  // the library stays loaded for the rest of the run
  if (module.Load(folder_ / entry.fileName) != ERROR_SUCCESS) return false;
  return BindPlugin(module, binding);
}

std::optional<std::size_t> CHmiPluginHost::ChooseFromList() {
  // The advanced editor is offered only when there is nothing else.
  std::vector<std::string> names;
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_.size() > 1 && IsDirectFileEditor(entries_[i].id)) continue;
    names.push_back(entries_[i].name);
    positions.push_back(i);
  }
  const auto dialogs = GetHmiPluginDialogs();
  const std::optional<HmiEditorChoice> choice =
      dialogs ? dialogs->ChooseEditor(names) : std::nullopt;
  if (!choice) return std::nullopt;
  if (choice->position < 0 || static_cast<std::size_t>(choice->position) >= positions.size()) {
    return entries_.size();  // no entry: the caller falls back to the advanced slot
  }
  const std::size_t position = positions[static_cast<std::size_t>(choice->position)];
  if (choice->setAsDefault) SaveDefaultEditor(entries_[position].id);
  return position;
}

HRESULT CHmiPluginHost::SelectConfigEditor(int mode, HmiPluginBinding& binding) {
  binding = HmiPluginBinding{};
  if (!versionMessage_.empty()) {
    MessageBoxText(versionMessage_, MB_OK);
    return 1;
  }
  const GUID moduleId = GetModuleConfigGuid();
  std::optional<HmiPluginEntry> chosen;
  if (mode == kHmiSelectAdvanced || entries_.empty()) {
    chosen = advanced_;
  } else if (platform::IsNullGuid(moduleId) && entries_.size() == 1) {
    chosen = entries_.front();
  } else {
    if (mode == kHmiSelectForgetDefault) SaveDefaultEditor(GUID_NULL);
    if (mode == kHmiSelectNormal) {
      // The editor that configured the module. An empty entry names no editor, so it is
      // never taken for an unconfigured module's null identifier.
      std::optional<std::size_t> advancedAt;
      for (std::size_t i = 0; i < entries_.size() && !chosen; ++i) {
        if (entries_[i].IsSet() && entries_[i].id == moduleId) {
          chosen = entries_[i];
        } else if (IsDirectFileEditor(entries_[i].id)) {
          advancedAt = i;
        }
      }
      if (!chosen && entries_.size() == 2 && advancedAt) chosen = entries_[1 - *advancedAt];
    }
    if (!chosen) {
      std::size_t position = 0;
      if (entries_.size() > 1) {
        const std::optional<std::size_t> picked = ChooseFromList();
        if (!picked) return 1;
        position = *picked;
      }
      if (position < entries_.size()) chosen = entries_[position];
    }
  }
  if (!chosen || !chosen->IsSet()) chosen = advanced_;
  if (!chosen->IsSet()) return E_FAIL;
  if (!LoadAndBind(*chosen, binding)) return E_FAIL;
  if (IsDirectFileEditor(chosen->id)) {
    if (const auto dialogs = GetHmiPluginDialogs()) dialogs->WarnAdvancedEditor();
  }
  return S_OK;
}

HRESULT CHmiPluginHost::SelectConfigWizard(HmiPluginBinding& binding) {
  binding = HmiPluginBinding{};
  std::vector<std::size_t> positions;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].hasWizard) continue;
    positions.push_back(i);
    names.push_back(entries_[i].wizardName);
  }
  if (positions.empty()) return E_FAIL;
  if (!platform::IsNullGuid(GetModuleConfigGuid()) &&
      MessageBoxText(TranslateText(kWizardOverwriteQuestion), MB_YESNO | MB_DEFBUTTON2) != IDYES) {
    return 1;
  }
  std::size_t position = positions.front();
  if (positions.size() > 1) {
    const auto dialogs = GetHmiPluginDialogs();
    const std::optional<int> choice = dialogs ? dialogs->ChooseWizard(names) : std::nullopt;
    if (!choice) return 1;
    if (*choice < 0 || static_cast<std::size_t>(*choice) >= positions.size()) return E_FAIL;
    position = positions[static_cast<std::size_t>(*choice)];
  }
  return LoadAndBind(entries_[position], binding) ? S_OK : E_FAIL;
}

CHmiPluginHost& HmiPluginHost() {
  static CHmiPluginHost host;
  return host;
}

void EnsurePluginList() { HmiPluginHost().EnsurePluginList(); }
GUID GetModuleConfigGuid() { return HmiPluginHost().GetModuleConfigGuid(); }
HRESULT SelectConfigEditor(int mode, HmiPluginBinding& binding) {
  return HmiPluginHost().SelectConfigEditor(mode, binding);
}
HRESULT SelectConfigWizard(HmiPluginBinding& binding) {
  return HmiPluginHost().SelectConfigWizard(binding);
}
