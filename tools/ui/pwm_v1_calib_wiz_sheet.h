// The first-generation output calibration wizard ("PWM/DAC Calibration" for instruments
// that keep their output calibration in file 4): the range, the two raw ends adjusted while
// the instrument outputs them, and a test with a slider. Every change reaches the
// instrument through the cyclic write of file 4; Finish keeps the result, Cancel puts the
// record back as it was.
#pragma once

#include <QWizard>
#include <QWizardPage>

#include "tools/first_gen_output_calibration.h"

namespace PWMV1 {

class CPwmCalibWizSheet : public QWizard {
 public:
  enum PageId { kOutputMode, kRangeSet, kOutputTest };

  // The calibration must have started (a valid file 4 read); it outlives the sheet.
  explicit CPwmCalibWizSheet(FirstGenOutputCalibration& calibration, QWidget* parent = nullptr);

  // Finish: the result is kept.
  void accept() override;
  // Finish or Cancel: the stream stops and the kept record is written once more.
  void done(int result) override;

 private:
  FirstGenOutputCalibration& calibration_;
};

// The wizard for a first-generation instrument: 1 when finished, 2 when cancelled or when
// file 4 could not be read (the operator is told, nothing is written).
int RunFirstGenCalibrationWizard(CTargetDataMgr& data, QWidget* parent);

}  // namespace PWMV1
