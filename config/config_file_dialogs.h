// How the configuration data set asks the operator for a file and reads the Shift and Ctrl
// keys: one installable service. The shell installs its Qt one; without a
// service no key counts as held and every file question is answered with Cancel.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "comm/flash_file_transfer.h"
#include "toolkit/service_slot.h"

struct ConfigFileQuestion {
  bool save = false;             // a save dialog (with an overwrite question), else open
  std::string defaultExtension;  // without the dot; empty for none
  std::string filter;            // "description|pattern|...|" pairs
  std::string folderKey;         // the remembered folder the dialog opens in and updates
};

class IConfigFileDialogs {
 public:
  virtual ~IConfigFileDialogs() = default;
  // The keys as they are held now.
  virtual KeyModifiers HeldKeys() = 0;
  // The chosen path, or nothing when the operator cancelled.
  virtual std::optional<std::string> AskPath(const ConfigFileQuestion& question) = 0;
};

// Installs the process-wide service (empty removes it); returns the previous one.
std::shared_ptr<IConfigFileDialogs> SetConfigFileDialogs(
    std::shared_ptr<IConfigFileDialogs> dialogs);
using ConfigFileDialogsScope = ServiceScope<IConfigFileDialogs, &SetConfigFileDialogs>;

// Through the installed service.
KeyModifiers HeldKeys();
std::optional<std::string> AskConfigFilePath(const ConfigFileQuestion& question);
