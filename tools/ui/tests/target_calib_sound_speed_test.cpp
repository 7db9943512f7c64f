// The sound-speed calibration dialog run automatically against the simulated instrument.
#include "tools/ui/target_calib_sound_speed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>

#include "comm/quorin_file_mgr.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "toolkit/hidden_features.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

// Lets the dialog run to its end without any button press in one test, and calls Download() with
// text that is no number in the other. Both judge the outcome by file 13 of the simulated
// instrument, read before and after, together with the dialog's result. The dialog is shown rather
// than executed, so the first test has to deliver the events itself.
TEST(TargetCalibSoundSpeed, FurtherCapturesAreTakenAndDownloadedByThemselves) {
  ConnectedInstrument instrument(59);
  sim::A2dCapture capture;
  capture.samples = 800;
  capture.amplitude = 1200;
  instrument.Instrument().SetA2dCapture(capture);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const auto before = instrument.Instrument().File(13);

  // The 2 stands for captures beyond the first, so the average ends with 3.
  CTargetCalibSoundSpeed dialog(instrument.Data(), 2);
  dialog.show();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Ends on acceptance or after 30 seconds; the assertion that follows tells the two apart.
  while (dialog.result() != QDialog::Accepted && std::chrono::steady_clock::now() < end)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Work().Average().CaptureCount(), 3);
  const auto stored = instrument.Instrument().File(13);
  ASSERT_TRUE(stored);
  EXPECT_NE(stored, before);
  EXPECT_EQ(stored->size(), 800u * 2 + 10 + 10);
}

// The current sound speed is a service field: hidden unless the hidden features are on,
// then filled from the run data, and a value that does not read keeps the dialog open.
TEST(TargetCalibSoundSpeed, TheSoundSpeedFieldShowsWithTheHiddenFeaturesAndIsChecked) {
  ConnectedInstrument instrument(197);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  // The field takes its value from this record, so it must be in the cache before a dialog is
  // built.
  ASSERT_TRUE(instrument.DrainUntil(
      [&] { return instrument.Data().GetFileMgr()->GetRecord(kRunTimeDataFile.id) != nullptr; }));
  for (const std::uint32_t features : {0u, 1u}) {
    ASSERT_TRUE(SetHiddenFeatures(features));
    CTargetCalibSoundSpeed dialog(instrument.Data(), 0);
    dialog.show();
    QWidget* field = FindControl(&dialog, CTargetCalibSoundSpeed::kIdSoundSpeed);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->isVisible(), features != 0) << features;
    EXPECT_TRUE(WindowText(field).toDouble() > 0);
    const auto before = instrument.Instrument().File(13);
    // The control exists while hidden too, so the refusal is checked in both passes.
    SetWindowText(field, QStringLiteral("fast"));
    dialog.Download();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(instrument.Instrument().File(13), before) << "nothing downloaded";
  }
  SetHiddenFeatures(0);
}

}  // namespace
