// CViewHistFft: the floating "Hist Data FFT" panel, the spectrum of the newest raw flow
// history, so that periodic disturbances of the flow show. It redraws on notification 6
// while on screen; closing it hides it.
#pragma once

#include <QDialog>
#include <cstdint>
#include <span>

#include "toolkit/db_notify.h"
#include "toolkit/ui/graph_window.h"
#include "toolkit/zm_kiss_fft.h"

class QComboBox;

class CViewHistFft : public QDialog, public CDbNotify {
  Q_OBJECT

 public:
  static constexpr int kIdd = 2393;
  static constexpr int kIdZoom = 2016;
  static constexpr int kIdChart = 2316;
  // The newest history values transformed.
  static constexpr int kHistoryValues = 2048;

  class XGraph : public CGraphWindow {
   public:
    static constexpr int kFftSize = 4096;
    static constexpr int kFullScale = 20000;
    // 4096 x 2000 / (25,000,000 / 1000), as the A/D spectrum.
    static constexpr int kBinsShown = kFftSize * 2000 / (25'000'000 / 1000);

    XGraph();
    void ShowVevevida(std::span<const float> values);
    int Transforms() const { return transforms_; }

   private:
    CZmKissFft fft_;
    std::int32_t magnitudes_[kBinsShown] = {};
    int transforms_ = 0;
  };

  explicit CViewHistFft(QWidget* parent = nullptr);

  void OnDbNotify(std::uint32_t id, std::int32_t data) override;
  void OnZoomChanged();
  XGraph* Graph() const { return graph_; }

 private:
  XGraph* graph_;
  QComboBox* zoom_ = nullptr;
};
