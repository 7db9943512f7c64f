// CGraphA2dFft: the spectrum of the last A/D capture from 0 to 2 MHz, one line per
// direction, redrawn on notification 7 while on screen. It subscribes ahead of the panel
// that owns it, which may take its transforms right after for the filtered waveform.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "toolkit/db_notify.h"
#include "toolkit/ui/graph_window.h"
#include "toolkit/zm_kiss_fft.h"

struct A2dRecord;

class CGraphA2dFft : public CGraphWindow, public CDbNotify {
  Q_OBJECT

 public:
  static constexpr int kFftSize = 4096;
  static constexpr int kSampleRate = 25'000'000;
  static constexpr int kTopFrequencyKhz = 2000;
  static constexpr int kFullScale = 20000;
  // 4096 x 2000 / (25,000,000 / 1000): the bins from 0 to 2 MHz, about 6104 Hz apart.
  static constexpr int kBinsShown = kFftSize * kTopFrequencyKhz / (kSampleRate / 1000);

  explicit CGraphA2dFft(QWidget* parent = nullptr);

  void OnDbNotify(std::uint32_t id, std::int32_t data) override;
  // Transforms both directions of a record and shows their spectra.
  void ShowRecord(const A2dRecord& record);

  // The transform of channel 0 (upstream) or 1 (downstream); null before the first capture.
  CZmKissFft* Transform(int channel) const;
  // Captures transformed since the chart was made.
  int TransformCount() const { return transforms_; }
  int BinsShown() const { return bins_; }

 private:
  void SetUp();

  std::array<std::unique_ptr<CZmKissFft>, 2> fft_;
  std::array<std::int32_t, kBinsShown> magnitudes_{};
  int bins_ = kBinsShown;
  int topFrequencyKhz_ = kTopFrequencyKhz;
  int transforms_ = 0;
};
