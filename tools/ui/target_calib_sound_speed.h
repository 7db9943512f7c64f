// The "Sound Speed Calibration" dialog: the receive reference waveform captured from the
// instrument, averaged over the captures, shown and downloaded as file 13.
#pragma once

#include <QDialog>

#include "toolkit/ui/zm_win_data_exchange.h"
#include "tools/rx_reference_capture.h"

class CGraphWindow;
class QPushButton;

class CTargetCalibSoundSpeed : public QDialog, private CZmWinDataExchange {
 public:
  enum : int { kIdSoundSpeed = 1101 };

  // With `furtherCaptures` above 0 the dialog takes that many captures after the first
  // and then downloads by itself.
  CTargetCalibSoundSpeed(CTargetDataMgr& target, int furtherCaptures, QWidget* parent = nullptr);

  void ClearReference();
  void Capture();
  void Download();
  RxReferenceCapture& Work() { return work_; }

 private:
  void ShowReference();
  void EnableButtons(bool enable);

  RxReferenceCapture work_;
  int remaining_;
  CGraphWindow* graph_;
  QWidget* soundSpeedRow_;
  QPushButton* capture_;
  QPushButton* clear_;
  QPushButton* download_;
};
