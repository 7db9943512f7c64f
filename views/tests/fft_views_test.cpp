// The spectrum panels: a known sine shows its peak at its bin, scaled to the top of the
// chart; a hidden panel transforms nothing; the A/D panel's filter mode and its switches.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "comm/target_data_mgr.h"
#include "support/view_test_support.h"
#include "toolkit/db_notify.h"
#include "toolkit/graph_data_storage.h"
#include "toolkit/ui/dialog_controls.h"
#include "views/graph_a2d_data.h"
#include "views/graph_a2d_fft.h"
#include "views/view_a2d_fft.h"
#include "views/view_hist_fft.h"

namespace {

// Returns a copy, so a later redraw of the chart cannot change what a test compares.
std::vector<std::int32_t> ChannelValues(CZmGraphEx& graph, int channel) {
  const XDataStorage<std::int32_t>& values = graph.Channel(channel)->GetValues();
  return std::vector<std::int32_t>(values.Data(), values.Data() + values.Count());
}

// A sine that completes `bin` periods in 4096 samples: its energy lies in that bin.
template <class T>
std::vector<T> Sine(std::size_t count, int bin, double amplitude) {
  // The period is tied to 4096 samples, not to count: 2048 values with bin 40 hold 20 periods, and
  // the peak is still expected at bin 40. For an integer T the cast cuts off the fraction.
  std::vector<T> values(count);
  for (std::size_t i = 0; i < count; ++i)
    values[i] = static_cast<T>(
        amplitude * std::sin(2 * std::numbers::pi * bin * static_cast<double>(i) / 4096));
  return values;
}

// The first of equal maxima wins. Empty or constant values give 0, which would read as a peak at
// bin 0.
int PeakBin(const std::vector<std::int32_t>& values) {
  return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

// Gives each test a fresh data object and freshly reset notifications, so no test sees another's
// subscriptions or data.
class FftViewsTest : public testing::Test {
 protected:
  FftViewsTest() {
    DbNotifyReset();
    DbNotifySetReady(true);
  }
  ~FftViewsTest() override { DbNotifyReset(); }

  // The panels are never handed this object; they find it themselves. As a member it exists before
  // the constructor's body runs and outlives the panels, which are locals of the tests.
  CTargetDataMgr data_;
};

TEST_F(FftViewsTest, HistorySpectrumPeaksAtTheSineBin) {
  CViewHistFft panel;
  panel.show();
  panel.OnDbNotify(kDbNotifyHistory, 0);  // no history yet: nothing drawn
  EXPECT_EQ(panel.Graph()->Transforms(), 0);

  data_.SetHistData(0, Sine<float>(2048, 40, 3.5));
  panel.OnDbNotify(kDbNotifyHistory, 0);
  const std::vector<std::int32_t> bins = ChannelValues(*panel.Graph(), 0);
  ASSERT_EQ(bins.size(), 327u);
  EXPECT_EQ(PeakBin(bins), 40);
  // The height does not depend on the amplitude: 3.5 here gives the same 20000 as 1800 and 900 do
  // in the A/D test.
  EXPECT_EQ(bins[40], 20000);

  panel.hide();
  // Read after hiding, so that only the notification below could raise the count.
  const int before = panel.Graph()->Transforms();
  panel.OnDbNotify(kDbNotifyHistory, 0);
  EXPECT_EQ(panel.Graph()->Transforms(), before);
}

TEST_F(FftViewsTest, A2dSpectrumPeaksAtTheSineBinOfEachDirection) {
  CViewA2dFft panel;
  panel.show();
  panel.WaveGraph()->OnAppStartup();
  data_.SetA2dData(0, 0x4000, Sine<std::int16_t>(1000, 100, 1800));
  // Another bin and half the amplitude, so that swapped directions or a scale shared by both would
  // show.
  data_.SetA2dData(1, 0x4000, Sine<std::int16_t>(1000, 250, 900));
  // Goes straight to the spectrum chart; the panel's own OnDbNotify, called further down, is what
  // runs the filter.
  panel.FftGraph()->OnDbNotify(kDbNotifyAdWaveform, 0);
  const std::vector<std::int32_t> up = ChannelValues(*panel.FftGraph(), 0);
  const std::vector<std::int32_t> down = ChannelValues(*panel.FftGraph(), 1);
  ASSERT_EQ(up.size(), 327u);
  EXPECT_EQ(PeakBin(up), 100);
  EXPECT_EQ(PeakBin(down), 250);
  EXPECT_EQ(up[100], 20000);
  EXPECT_EQ(down[250], 20000);  // each direction scaled on its own

  // Filter mode: the lower chart shows 1000 samples back from the frequency domain.
  FindControlAs<QCheckBox>(&panel, CViewA2dFft::kIdFilter)->click();
  EXPECT_TRUE(panel.WaveGraph()->IsExternalData());
  panel.OnDbNotify(kDbNotifyAdWaveform, 0);
  EXPECT_EQ(panel.FilteredCount(), 1);
  const std::vector<std::int32_t> filtered = ChannelValues(*panel.WaveGraph(), 0);
  // As many values as the waveform had samples, not the 327 of a spectrum.
  ASSERT_EQ(filtered.size(), 1000u);
  // The filtered wave is scaled too: its highest value is 2000, although the sine went in with
  // 1800.
  EXPECT_EQ(*std::max_element(filtered.begin(), filtered.end()), 2000);

  // Hidden: nothing is transformed.
  panel.hide();
  // Both paths are tried while hidden, the chart's transform and the panel's filter, and each has
  // its own counter that must stand still.
  const int transforms = panel.FftGraph()->TransformCount();
  panel.FftGraph()->OnDbNotify(kDbNotifyAdWaveform, 0);
  panel.OnDbNotify(kDbNotifyAdWaveform, 0);
  EXPECT_EQ(panel.FftGraph()->TransformCount(), transforms);
  EXPECT_EQ(panel.FilteredCount(), 1);
}

TEST_F(FftViewsTest, A2dPanelSwitchesAndZoomActOnBothCharts) {
  CViewA2dFft panel;
  panel.show();
  data_.SetA2dData(0, 0x4000, Sine<std::int16_t>(1000, 100, 1800));
  panel.FftGraph()->OnDbNotify(kDbNotifyAdWaveform, 0);
  // Both charts are given the waveform first, so the switches act on channels that hold data.
  panel.WaveGraph()->OnDbNotify(kDbNotifyAdWaveform, 0);
  auto* up = FindControlAs<QCheckBox>(&panel, CViewA2dFft::kIdUpData);
  auto* down = FindControlAs<QCheckBox>(&panel, CViewA2dFft::kIdDnData);
  down->click();
  // The first click leaves only the up direction. The second would leave none, so the panel ticks
  // the down box again.
  up->click();  // both off: the other direction comes back
  EXPECT_FALSE(up->isChecked());
  EXPECT_TRUE(down->isChecked());
  // The charts are of different classes; the casts give the list one element type.
  for (CZmGraphEx* chart :
       {static_cast<CZmGraphEx*>(panel.FftGraph()), static_cast<CZmGraphEx*>(panel.WaveGraph())}) {
    EXPECT_FALSE(chart->Channel(0)->IsVisible());
    EXPECT_TRUE(chart->Channel(1)->IsVisible());
  }
  // Selecting by text needs an item that reads exactly "x5"; in a box that is not editable, other
  // text changes nothing.
  FindControlAs<QComboBox>(&panel, CViewA2dFft::kIdZoom)->setCurrentText("x5");
  EXPECT_EQ(panel.FftGraph()->GetZoom(), 5);
  EXPECT_EQ(panel.WaveGraph()->GetZoom(), 5);
}

}  // namespace
