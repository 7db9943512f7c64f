// CWizardSelectionDlg (dialog 1073, "Easy Config Selection"): one button per set-up wizard
// (three at most); pressing one chooses that wizard.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class CWizardSelectionDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1073;
  static constexpr int kFirstWizardButtonId = 21301;
  static constexpr int kLastCommandId = 21309;  // commands 21301 to 21309 choose a wizard
  static constexpr int kWizardButtons = 3;

  CWizardSelectionDlg(const std::vector<std::string>& wizardNames, QWidget* parent = nullptr);

  // The chosen wizard's position among the names; -1 before a choice.
  int SelectedPosition() const { return position_; }

  // What a command from control `id` does: 21301 to 21309 choose and end with OK.
  void OnCommand(int id);

 private:
  std::vector<std::string> names_;
  int position_ = -1;
};
