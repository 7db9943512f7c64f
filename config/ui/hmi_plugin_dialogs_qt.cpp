#include "config/ui/hmi_plugin_dialogs_qt.h"

#include <QApplication>

#include "config/dont_ask_again.h"
#include "config/ui/advanced_editor_warning.h"
#include "config/ui/dlg_hmi_selection.h"
#include "config/ui/wizard_selection_dlg.h"

std::optional<HmiEditorChoice> CHmiPluginDialogsQt::ChooseEditor(
    const std::vector<std::string>& names) {
  CDlgHmiSelection dialog(names, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return HmiEditorChoice{dialog.SelectedPosition(), dialog.SetAsDefault()};
}

std::optional<int> CHmiPluginDialogsQt::ChooseWizard(const std::vector<std::string>& wizardNames) {
  CWizardSelectionDlg dialog(wizardNames, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.SelectedPosition();
}

void CHmiPluginDialogsQt::WarnAdvancedEditor() {
  CDontAskAgain memory(kAdvancedEditorWarningKey);
  ShowAdvancedEditorWarning(QApplication::activeWindow(), memory);
}
