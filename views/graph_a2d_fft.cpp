/*
 * Turns a capture into two magnitude spectra on one chart. A notification fetches the data
 * object's record and ShowRecord runs upstream, then downstream, through a transform each, reusing
 * one magnitude buffer for both. The transforms are built by the first record, not by the
 * constructor, and keep their state between captures for Transform().
 */
#include "views/graph_a2d_fft.h"

#include <algorithm>
#include <exception>

#include "comm/target_data_mgr.h"
#include "toolkit/colour_scheme.h"

CGraphA2dFft::CGraphA2dFft(QWidget* parent) : CGraphWindow("Graph_A2dFft", parent), CDbNotify(99) {}

CZmKissFft* CGraphA2dFft::Transform(int channel) const {
  return channel == 0 || channel == 1 ? fft_[static_cast<std::size_t>(channel)].get() : nullptr;
}

void CGraphA2dFft::OnDbNotify(std::uint32_t id, std::int32_t) {
  if (id != kDbNotifyAdWaveform || !isVisible()) return;
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  try {
    ShowRecord(target->GetA2dData());
  } catch (const std::exception&) {
    // The chart keeps its previous lines.
  }
}

void CGraphA2dFft::SetUp() {
  // Replacing the transforms destroys the old ones, so a pointer taken earlier from Transform()
  // does not survive another set-up.
  for (auto& fft : fft_) fft = std::make_unique<CZmKissFft>(kFftSize, kSampleRate);
  topFrequencyKhz_ = kTopFrequencyKhz;
  bins_ = kBinsShown;
  // The bin count is cut to a whole number: 8,192,000 / 25,000 = 327.68 gives 327.
  SetDataRange(0, bins_, 0, kFullScale);
  SetAxisLabels("", "");
  SetDivisions(8, 8);
  ShowChannel(0, true);
  ShowChannel(1, true);
  ShowChannel(2, false);
  const ChartColourTable& colours = GetChartColourTable();
  for (int k = 0; k < 2; ++k)
    SetChannelColor(k, colours[chart_colour::Channel(static_cast<std::size_t>(k))]);
}

void CGraphA2dFft::ShowRecord(const A2dRecord& record) {
  // A longer record sets the chart up again each time; only its first 4096 samples count.
  if (!fft_[0] || record.count > fft_[0]->GetSize()) SetUp();
  const std::array<const std::vector<std::int16_t>*, 2> samples{&record.upstream,
                                                                &record.downstream};
  for (std::size_t k = 0; k < 2; ++k) {
    const int count = std::min(static_cast<int>(samples[k]->size()), std::max(record.count, 0));
    fft_[k]->SetTimeData(samples[k]->data(), count);
    fft_[k]->Transform(FftDirection::kForward);
    fft_[k]->GetMagnitudes(magnitudes_, kFullScale);
    SetChannelData(static_cast<int>(k), magnitudes_.data(), magnitudes_.size());
  }
  // Reached only when both channels went through; an exception before this leaves the count as it
  // was.
  ++transforms_;
  update();
}
