// The plug-in host: finds the configuration plug-ins ("QuorinHmi*.so" in the program
// folder), checks their versions, keeps one list of the editors they offer, picks the
// editor or set-up wizard to run (by itself where the choice is clear, else through the
// selection dialogs) and binds the chosen library's exports.
//
// The list always ends with the advanced editor's entry, an empty one when no library
// offers it. It is built by the first command that finds it empty. Everything runs on the
// user-interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/flash_file_transfer.h"
#include "config/hmi_plugin_binding.h"
#include "platform/guid.h"
#include "platform/hresult.h"
#include "platform/version_note.h"

inline constexpr const char* kHmiPluginPattern = "QuorinHmi*.so";

// The texts of the host's message boxes.
inline constexpr const char* kPluginVersionText =
    ": Version %d.%02d.%04d.%04d Expected Version %d.%02d.%04d.%04d";
inline constexpr const char* kPluginNoVersionText = ": No Version Information Found";
inline constexpr const char* kWizardOverwriteQuestion =
    "The module is already configured. Using the wizard will erase the current configuration. "
    "Do you still want to proceed?";

// One editor a plug-in offers, as the host keeps it. Set when it names a library.
struct HmiPluginEntry {
  std::string fileName;  // the library's file name, without its folder
  std::int32_t index = 0;
  std::string name;
  std::string description;
  bool hasWizard = false;
  std::string wizardName;
  GUID id{};

  bool IsSet() const { return !fileName.empty(); }
};

// How the editor command picks its editor.
enum HmiSelectionMode : int {
  kHmiSelectNormal = 0,
  kHmiSelectAdvanced = 1,       // Shift: the advanced editor at once
  kHmiSelectForgetDefault = 2,  // Ctrl (without Shift): forget the default editor first
};
HmiSelectionMode HmiSelectionModeForKeys(const KeyModifiers& keys);

// Accepted: file version 4.10 with a build of 2004.906 or later.
bool IsAcceptedPluginVersion(std::uint32_t versionMs, std::uint32_t versionLs);
// The version line of a library: its name and version against the expected one, or "no
// version information" without a version record.
std::string PluginVersionLine(std::string_view fileName, const VS_FIXEDFILEINFO* version);
// Appends the library's line, after a "\n" when `message` is not empty, unless its version
// is accepted.
void CheckPluginVersion(const std::filesystem::path& file, std::string& message);

class CHmiPluginHost {
 public:
  // The instrument's file 9, which names the editor that configured the module.
  using ModuleConfigFileSource = std::function<FlashFileRecordPtr()>;

  // Plug-ins of `folder` (empty: the program folder); file 9 from `moduleConfigFile`
  // (empty: the instrument data object's).
  explicit CHmiPluginHost(std::filesystem::path folder = {},
                          ModuleConfigFileSource moduleConfigFile = {});

  // Enumerates when the list is empty.
  void EnsurePluginList();
  // Examines every matching library in name order; see the .cpp.
  void EnumeratePlugins();

  // The first 16 bytes of file 9 when it holds more than 15 words; else the null GUID.
  GUID GetModuleConfigGuid() const;

  // 0 and a complete binding; 1 when the operator cancelled or a version problem was
  // shown; E_FAIL when no editor could be found or bound.
  HRESULT SelectConfigEditor(int mode, HmiPluginBinding& binding);
  // 0 and a complete binding; 1 when the operator declined or cancelled; E_FAIL when no
  // library offers a wizard or the binding failed.
  HRESULT SelectConfigWizard(HmiPluginBinding& binding);

  const std::vector<HmiPluginEntry>& Entries() const { return entries_; }
  const HmiPluginEntry& AdvancedSlot() const { return advanced_; }
  // Every failed version check's line; never cleared.
  const std::string& VersionMessage() const { return versionMessage_; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  bool LoadAndBind(const HmiPluginEntry& entry, HmiPluginBinding& binding) const;
  // Runs the selection dialog; the chosen entry's position, or nothing on Cancel.
  std::optional<std::size_t> ChooseFromList();

  std::filesystem::path folder_;
  ModuleConfigFileSource moduleConfigFile_;
  std::vector<HmiPluginEntry> entries_;
  HmiPluginEntry advanced_;
  std::string versionMessage_;
};

// The program's host, over the program folder and the instrument data object.
CHmiPluginHost& HmiPluginHost();

// The same operations on HmiPluginHost().
void EnsurePluginList();
GUID GetModuleConfigGuid();
HRESULT SelectConfigEditor(int mode, HmiPluginBinding& binding);
HRESULT SelectConfigWizard(HmiPluginBinding& binding);
