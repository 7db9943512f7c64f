// The unattended load: shows what is loaded, starts at once, waits for the unit's
// application and closes with IDOK after a successful load, IDCANCEL otherwise.
#pragma once

#include "loader/ui/loader_dialog_base.h"

class QCheckBox;
class QLineEdit;

namespace loader {

class CUnattentedUpgradeDlg final : public LoaderDialogBase {
  Q_OBJECT

 public:
  CUnattentedUpgradeDlg(QWidget* parent, const LoaderUpgradeInfo& info);

 private:
  void OnLoad();  // command 1037

  QLineEdit* file_;
  QCheckBox* eraseConfig_;
};

}  // namespace loader
