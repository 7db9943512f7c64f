// The sound-speed calibration dialog run automatically against the simulated instrument.
#include "tools/ui/target_calib_sound_speed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>

#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"

namespace {

TEST(TargetCalibSoundSpeed, FurtherCapturesAreTakenAndDownloadedByThemselves) {
  ConnectedInstrument instrument(59);
  sim::A2dCapture capture;
  capture.samples = 800;
  capture.amplitude = 1200;
  instrument.Instrument().SetA2dCapture(capture);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const auto before = instrument.Instrument().File(13);

  CTargetCalibSoundSpeed dialog(instrument.Data(), 2);
  dialog.show();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (dialog.result() != QDialog::Accepted && std::chrono::steady_clock::now() < end)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Work().Average().CaptureCount(), 3);
  const auto stored = instrument.Instrument().File(13);
  ASSERT_TRUE(stored);
  EXPECT_NE(stored, before);
  EXPECT_EQ(stored->size(), 800u * 2 + 10 + 10);
}

}  // namespace
