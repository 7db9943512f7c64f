// The windows the plug-in host shows besides plain message boxes: the editor selection
// (dialog 1012), the wizard choice (dialog 1073) and the advanced-editor warning with its
// "don't ask again" box. The shell installs the Qt ones (config/ui); without a service
// every choice counts as cancelled and no warning is shown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/service_slot.h"

struct HmiEditorChoice {
  int position = 0;           // among the names shown
  bool setAsDefault = false;  // the "Set as default" box
};

class IHmiPluginDialogs {
 public:
  virtual ~IHmiPluginDialogs() = default;
  // The editor names in list order (an empty name is an empty line); nothing on Cancel.
  virtual std::optional<HmiEditorChoice> ChooseEditor(const std::vector<std::string>& names) = 0;
  // The position of the wizard chosen among the names; nothing on Cancel.
  virtual std::optional<int> ChooseWizard(const std::vector<std::string>& wizardNames) = 0;
  // The warning before the advanced editor runs; its answer does not matter.
  virtual void WarnAdvancedEditor() = 0;
};

std::shared_ptr<IHmiPluginDialogs> SetHmiPluginDialogs(std::shared_ptr<IHmiPluginDialogs> dialogs);
std::shared_ptr<IHmiPluginDialogs> GetHmiPluginDialogs();
using HmiPluginDialogsScope = ServiceScope<IHmiPluginDialogs, &SetHmiPluginDialogs>;

// The warning's texts, as the operator sees them (the last line is kept as it stands).
inline constexpr const char* kAdvancedEditorWarningText =
    "**** WARNING ****\nPlease Note that this editor does NOT validate the data.\n"
    "If invalid data is entered the unit may quit working.\n<Instructions on how to recover>";
inline constexpr const char* kAdvancedEditorWarningCaption = "QuorinLink";
// The name its remembered answer is kept under (CDontAskAgain).
inline constexpr const char* kAdvancedEditorWarningKey = "HmiXmlEdit";
