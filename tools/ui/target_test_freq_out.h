// The "Frequency Out Test" dialog: the instrument's output made a square wave of 1 to 25
// kHz, to be checked with a counter, for as long as the dialog is open.
#pragma once

#include <QDialog>

#include "tools/frequency_out_test.h"

class QSpinBox;

class CTargetTestFreqOut : public QDialog {
 public:
  enum : int { kIdFrequency = 1029 };

  explicit CTargetTestFreqOut(CTargetDataMgr& target, QWidget* parent = nullptr);

  // False when the test could not start (no usable file 4: the operator was told and the
  // dialog closes by itself).
  bool Started() const { return started_; }
  // Closing ends the test and downloads file 4 with the test bit clear.
  void done(int result) override;

  QSpinBox* FrequencyBox() const { return frequency_; }
  const FrequencyOutTest& Test() const { return test_; }

 private:
  void Update();

  FrequencyOutTest test_;
  QSpinBox* frequency_;
  bool started_ = false;
};

// Runs the dialog modally over `parent`.
void RunFrequencyOutTest(CTargetDataMgr& data, QWidget* parent);
