// The file dialogs and key state of the configuration data set, answered from a script:
// the keys held and the path every file question gets (nothing: Cancel). Each question
// is recorded, with whether it came on the user-interface thread. The data set asks both
// only on that thread, so the test sets them between calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/config_file_dialogs.h"
#include "toolkit/ui_hooks.h"

class ScriptedConfigFileDialogs : public IConfigFileDialogs {
 public:
  KeyModifiers HeldKeys() override { return keys; }
  std::optional<std::string> AskPath(const ConfigFileQuestion& question) override {
    asked.push_back(question);
    askedOnUiThread.push_back(IsUiThread());
    return answer;
  }

  KeyModifiers keys;
  std::optional<std::string> answer;
  std::vector<ConfigFileQuestion> asked;
  std::vector<bool> askedOnUiThread;
};
