// The measuring run of a flow-rate calibration point ("Flow Rate Calibration", opened by
// "Measure..."): the instrument's delta T averaged over the run data that arrive while it
// runs, and the point's flow rate from the total a reference collected meanwhile or from
// the rate read off the reference.
#pragma once

#include <QDialog>
#include <string>

#include "toolkit/db_notify.h"
#include "toolkit/ui/zm_win_data_exchange.h"
#include "tools/flow_rate_measurement.h"

class CTargetDataMgr;
class QGroupBox;
class QPushButton;
class QRadioButton;

class CDlgFlowRateCalibrationHelper : public QDialog, public CDbNotify, private CZmWinDataExchange {
 public:
  // Control ids of the dialog's edits, buttons and group.
  enum : int {
    kIdDeltaT = 1121,
    kIdTotal = 1107,
    kIdElapsed = 1126,
    kIdStart = 1053,
    kIdMeasuredGroup = 1189,
    kIdFromTotal = 21001,
    kIdFromRate = 21002,
    kIdMeasuredTotal = 2341,
    kIdMeasuredRate = 1191,
    kIdTotalUnit = 2342,
    kIdRateUnit = 1193,
  };

  CDlgFlowRateCalibrationHelper(CTargetDataMgr* target, const std::string& flowRateUnit,
                                const std::string& totalUnit, QWidget* parent = nullptr);

  // Valid after OK: the average delta T as shown, and the flow rate in the unit whose time
  // base is `secondsPerTimeUnit`.
  double GetDeltaT() const { return deltaT_; }
  double GetFlowRate(int secondsPerTimeUnit) const;

  void StartStop();
  void OnDbNotify(std::uint32_t id, std::int32_t value) override;
  // OK: the shown values read back; a value that does not read keeps the dialog open.
  void accept() override;

  bool IsRunning() const { return state_ == kRunning; }

 private:
  enum State { kNotStarted, kRunning, kStopped };
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowRun();

  CTargetDataMgr* data_;
  FlowRateMeasurement run_;
  State state_ = kNotStarted;
  QPushButton* start_;
  QPushButton* ok_;
  QGroupBox* measured_;
  QRadioButton* fromTotal_;
  QRadioButton* fromRate_;
  // Exchanged at OK.
  double elapsed_ = 0;
  double deltaT_ = 0;
  int mode_ = 0;  // 0 measured total, 1 measured flow rate
  double measuredTotal_ = 0;
  double measuredRate_ = 0;
};
