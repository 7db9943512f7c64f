// "QuorinLoader": the interactive loader. The operator picks a code file (recent files or
// the file dialog), sees its description, sets line and options and presses Update; the
// load runs under the embedded progress window, then the dialog waits for the unit's
// application and closes. Without a host callback it is the stand-alone loader and starts
// the program after a load.
#pragma once

#include "loader/mru_list.h"
#include "loader/ui/loader_dialog_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace loader {

class CMainDlg final : public LoaderDialogBase {
  Q_OBJECT

 public:
  CMainDlg(QWidget* parent, const LoaderUpgradeInfo& info);
  void done(int result) override;

  // Whether a file shown also goes on top of the list of recent files.
  enum class RecentFiles : bool { kLeave = false, kAdd = true };
  // Shows a file (false when it cannot be read) and, with kAdd, puts it on top of the list.
  bool ShowFile(const std::string& name, RecentFiles recent);
  void OnUpdate();  // command 1037

  QComboBox* files_;
  QLabel* description_;
  QCheckBox* eraseConfig_;
  QCheckBox* loadConfig_;
  QCheckBox* readBack_;
  QPushButton* update_;
  QPushButton* verify_;
  QPushButton* options_;
  QPushButton* comm_;
  QPushButton* browse_;
  QPushButton* quit_;

 private:
  void OnSelection(int index);
  void OnBrowse();
  void OnReadBack(bool checked);
  void OnEraseConfig(bool checked);
  void SetBusy(bool busy);
  void RefillFiles();

  MruList mru_;
};

}  // namespace loader
