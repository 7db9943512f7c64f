// CViewA2dFft: the floating "A/D FFT" panel, the spectrum chart above the waveform chart,
// with switches for the two directions, one zoom for both charts, a filter mode that shows
// the waveforms after a round trip through the frequency domain, and an export of the raw
// waveforms. Closing it hides it; the main frame keeps it for the whole run.
#pragma once

#include <QDialog>
#include <cstdint>

#include "toolkit/db_notify.h"

class CGraphA2dData;
class CGraphA2dFft;
class QCheckBox;
class QComboBox;
class QPushButton;

class CViewA2dFft : public QDialog, public CDbNotify {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1072;
  static constexpr int kIdUpData = 2317;
  static constexpr int kIdDnData = 2318;
  static constexpr int kIdZoom = 2016;
  static constexpr int kIdFilter = 1111;
  static constexpr int kIdSave = 1159;
  static constexpr int kIdFftChart = 2316;
  static constexpr int kIdWaveChart = 1102;
  // The samples of each direction the filtered waveform shows.
  static constexpr int kFilteredSamples = 1000;

  explicit CViewA2dFft(QWidget* parent = nullptr);

  void OnDbNotify(std::uint32_t id, std::int32_t data) override;

  // What the controls do (the operator reaches them through their signals).
  void OnZoomChanged();
  void OnDirectionClicked(int clickedId);
  void OnFilterClicked();
  void OnSaveA2dData();

  CGraphA2dFft* FftGraph() const { return fft_; }
  CGraphA2dData* WaveGraph() const { return wave_; }
  int FilteredCount() const { return filtered_; }

 private:
  void ApplyDirections();

  CGraphA2dFft* fft_;
  CGraphA2dData* wave_;
  int upShown_ = 1;
  int downShown_ = 1;
  int filter_ = 0;
  int filtered_ = 0;  // waveforms shown filtered, for the tests
  QCheckBox* up_ = nullptr;
  QCheckBox* down_ = nullptr;
  QCheckBox* filterBox_ = nullptr;
  QComboBox* zoom_ = nullptr;
};
