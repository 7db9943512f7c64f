#include "loader/ui/qt_loader_dialogs.h"

#include <QApplication>
#include <QWidget>

#include "loader/ui/main_dlg.h"
#include "loader/ui/unattended_upgrade_dlg.h"
#include "toolkit/prompt.h"

namespace loader {

int QtLoaderDialogs::RunLoaderDialog(void* parent, const LoaderUpgradeInfo& info) {
  if (!QApplication::instance()) return IDCANCEL;
  CMainDlg dialog(static_cast<QWidget*>(parent), info);
  return dialog.exec();
}

int QtLoaderDialogs::RunUnattendedDialog(void* parent, const LoaderUpgradeInfo& info) {
  if (!QApplication::instance()) return IDCANCEL;
  CUnattentedUpgradeDlg dialog(static_cast<QWidget*>(parent), info);
  return dialog.exec();
}

QtLoaderDialogs& TheQtLoaderDialogs() {
  static QtLoaderDialogs dialogs;
  return dialogs;
}

}  // namespace loader
