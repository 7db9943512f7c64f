// Remembered folders of the file dialogs. The program's file dialogs open in one shared
// "dialog folder" of the user-interface thread, the stand-in for the process's current
// folder that the Win32 dialogs used: a CZmSetDir sets it from the folder remembered under
// its value name and, when asked, remembers it again when it goes away; CFileDialogZm opens
// there and moves it to the folder of the file the user chose. The process's own current
// folder is never changed: it is shared by every thread and by relative paths everywhere.
#pragma once

#include <optional>
#include <string>

// The folder the next file dialog opens in; empty before any was set.
std::string CurrentDialogFolder();
void SetCurrentDialogFolder(std::string folder);

// Whether a CZmSetDir remembers the dialog folder under its value name when it ends.
enum class FolderMemory : bool { kForget = false, kRemember = true };

class CZmSetDir {
 public:
  // The registry sub-key below the settings key path that holds the remembered folders.
  static constexpr const char* kSubKey = "SetDir";

  // Makes the folder remembered under `valueName` the dialog folder. When none is
  // remembered, `defaultFolder` (when given) becomes the dialog folder instead; a
  // remembered or default folder that no longer exists leaves it unchanged.
  CZmSetDir(std::string valueName, FolderMemory memory, const char* defaultFolder = nullptr);
  // With FolderMemory::kRemember, remembers the dialog folder (when there is one) under the
  // value name.
  virtual ~CZmSetDir();
  CZmSetDir(const CZmSetDir&) = delete;
  CZmSetDir& operator=(const CZmSetDir&) = delete;

  const std::string& ValueName() const { return valueName_; }
  bool SavesOnDestroy() const { return saveOnDestroy_; }

  // The folder remembered under a value name: nothing when none (or an empty one) is.
  static std::optional<std::string> LoadFolder(const std::string& valueName);
  // Remembers a folder under a value name; false when the settings store could not be
  // written.
  static bool SaveFolder(const std::string& valueName, const std::string& folder);

 private:
  bool saveOnDestroy_;
  std::string valueName_;
};
