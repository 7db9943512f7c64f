#include "app/tool_services.h"

#include <QApplication>

#include "app/shell_services.h"
#include "comm/target_data_mgr.h"
#include "tools/ui/pwm_calib_wiz_sheet.h"

void InstallToolServices(ShellServices& services) {
  services.runOutputCalibrationWizard = [](int kind, const UnitInfo&) {
    // The wizard reads the unit information itself, at the moment it starts.
    if (CTargetDataMgr* data = GetTargetDataMgr())
      RunCalibrationWizard(*data, static_cast<CalibrationKind>(kind), QApplication::activeWindow());
  };
}
