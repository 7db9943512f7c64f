// The output calibration wizards (PWM and DAC output, optionally with the aux input) and
// the aux input calibration wizard: one sheet over an OutputCalibrationSession, whose
// showing page gets a tick every 100 ms to drive the output and read the aux input.
#pragma once

#include <QTimer>
#include <QWizard>
#include <QWizardPage>
#include <memory>

#include "tools/output_calibration_session.h"

class CTargetDataMgr;

class CPwmCalibWizPageBase : public QWizardPage {
 public:
  explicit CPwmCalibWizPageBase(OutputCalibrationSession& session) : session_(session) {}
  virtual void OnTick() {}

 protected:
  OutputCalibrationSession& session_;
};

class CPwmCalibWizSheet : public QWizard {
 public:
  // The pages of the kind; the session must outlive the sheet.
  CPwmCalibWizSheet(OutputCalibrationSession& session, CalibrationKind kind,
                    QWidget* parent = nullptr);

  enum PageId {
    kOutputMode,
    kRangeSet,
    kOutputTest,
    kAuxSource,
    kAuxLow,
    kAuxHigh,
    kAuxCheck,
    kAuxLoopBack
  };
  void Tick();
  // Stores and downloads the edited configuration; Cancel leaves the instrument's as it was.
  void accept() override;
  bool Downloaded() const { return downloaded_; }

 private:
  OutputCalibrationSession& session_;
  QTimer timer_;
  bool downloaded_ = false;
};

// The calibration commands' entry: the wizard for the kind and instrument (a message
// instead where there is none). Returns the sheet's result, 2 when refused.
int RunCalibrationWizard(CTargetDataMgr& data, CalibrationKind kind, QWidget* parent);
