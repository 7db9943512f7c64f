#include "app/tool_services.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include "app/shell_services.h"
#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "comm/ui/target_diagnostics_service.h"
#include "toolkit/prompt.h"
#include "toolkit/tone_service.h"
#include "toolkit/ui/bell_tone_player.h"
#include "tools/flow_unit_table.h"
#include "tools/ui/dlg_flow_rate_calibration.h"
#include "tools/ui/dlg_manufacturing_ex.h"
#include "tools/ui/kavix_config_sheet.h"
#include "tools/ui/pwm_calib_wiz_sheet.h"
#include "tools/ui/target_calib_sound_speed.h"
#include "tools/ui/target_diag_sheet.h"
#include "tools/ui/target_test_freq_out.h"
#include "tools/ui/target_tx_waveform_sheet.h"

namespace {

QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(widget)) return widget;
  return nullptr;
}

// The dialog object lives for one command and runs again after a failed download.
class FlowRateCalibrationRun : public IFlowRateCalibration {
 public:
  FlowRateCalibrationRun() : dialog_(GetTargetDataMgr(), QApplication::activeWindow()) {}
  FlashFileRecordPtr Run() override {
    return dialog_.exec() == QDialog::Accepted ? dialog_.Result() : nullptr;
  }

 private:
  CDlgFlowRateCalibration dialog_;
};

// One station at a time: the command brings an open one to the front.
void OpenManufacturingDialog() {
  static QPointer<CDlgManufacturingEx> open;
  CTargetDataMgr* data = GetTargetDataMgr();
  if (!data) return;
  if (!open) open = new CDlgManufacturingEx(*data, MainWindow());
  open->show();
  open->raise();
  open->activateWindow();
}

}  // namespace

void InstallToolServices(ShellServices& services) {
  services.createFlowRateCalibration = [] { return std::make_unique<FlowRateCalibrationRun>(); };
  // The mode is the number of further automatic captures, after which it downloads itself.
  services.runSoundSpeedCalibration = [](int mode) {
    CTargetDataMgr* data = GetTargetDataMgr();
    if (!data) return IDCANCEL;
    CTargetCalibSoundSpeed dialog(*data, mode, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
  };
  services.runOutputCalibrationWizard = [](int kind, const UnitInfo&) {
    // The wizard reads the unit information itself, at the moment it starts.
    if (CTargetDataMgr* data = GetTargetDataMgr())
      RunCalibrationWizard(*data, static_cast<CalibrationKind>(kind), QApplication::activeWindow());
  };
  services.runFrequencyOutputTest = [] {
    if (CTargetDataMgr* data = GetTargetDataMgr())
      RunFrequencyOutTest(*data, QApplication::activeWindow());
  };
  services.runTxWaveformSheet = [] {
    CTargetTxWaveformSheet sheet(GetTargetDataMgr(), nullptr, QApplication::activeWindow());
    sheet.RunAndDownload();
  };
  services.editTxWaveform = [](const FlashFileRecord* start) {
    CTargetTxWaveformSheet sheet(GetTargetDataMgr(), start, QApplication::activeWindow());
    return sheet.RunModal();
  };
  SetTargetDiagnostics(MakeTargetDiagnostics(&MainWindow));
  services.runKavixWizard = [](int mode) { return RunKavixWizard(mode, MainWindow()); };
  // The instrument's linearization tables take their unit factors from the flow-unit table
  // whenever the program takes over the instrument's files.
  SetLinearizationUnitsNormalizer(&NormalizeLinearizationUnits);
  services.openManufacturingDialog = &OpenManufacturingDialog;
  SetTonePlayer(std::make_shared<CBellTonePlayer>());
}

void RemoveToolServices() {
  SetLinearizationUnitsNormalizer({});
  SetTargetDiagnostics(nullptr);
  SetTonePlayer(nullptr);
}
