#include "app/tool_services.h"

#include <QApplication>
#include <QMainWindow>

#include "app/shell_services.h"
#include "comm/ui/target_diagnostics_service.h"
#include "tools/ui/kavix_config_sheet.h"
#include "tools/ui/target_diag_sheet.h"

namespace {

QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(widget)) return widget;
  return nullptr;
}

}  // namespace

void InstallToolServices(ShellServices& services) {
  SetTargetDiagnostics(MakeTargetDiagnostics(&MainWindow));
  services.runKavixWizard = [](int mode) { return RunKavixWizard(mode, MainWindow()); };
}

void RemoveToolServices() { SetTargetDiagnostics(nullptr); }
