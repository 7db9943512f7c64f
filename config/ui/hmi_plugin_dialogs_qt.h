// The plug-in host's windows as Qt dialogs over the active window: the editor selection,
// the wizard choice and the advanced-editor warning. The shell installs one with
// SetHmiPluginDialogs.
#pragma once

#include "config/hmi_plugin_dialogs.h"

class CHmiPluginDialogsQt : public IHmiPluginDialogs {
 public:
  std::optional<HmiEditorChoice> ChooseEditor(const std::vector<std::string>& names) override;
  std::optional<int> ChooseWizard(const std::vector<std::string>& wizardNames) override;
  void WarnAdvancedEditor() override;
};
