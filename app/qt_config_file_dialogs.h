// The configuration commands' file questions as the program's file dialog (CFileDialogZm)
// in the remembered folder, and the Shift and Ctrl keys as the window system holds them
// now.
#pragma once

#include "config/config_file_dialogs.h"

class QtConfigFileDialogs : public IConfigFileDialogs {
 public:
  KeyModifiers HeldKeys() override;
  // On the user-interface thread (asked from elsewhere, it is run there and waited for).
  std::optional<std::string> AskPath(const ConfigFileQuestion& question) override;
};
