// The measuring run of a calibration point against the simulated instrument: delta T
// averaged over the run data that arrive, the collected total, the two ways of taking the
// flow rate, OK refused without values, and "Measure..." of the calibration dialog filling
// its edits.
#include "tools/ui/dlg_flow_rate_calibration_helper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>

#include "comm/quorin_file_mgr.h"
#include "platform/byte_codec.h"
#include "platform/clock.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "tools/ui/dlg_flow_rate_calibration.h"

namespace {

using Helper = CDlgFlowRateCalibrationHelper;

QString TextOf(QWidget* dialog, int id) { return WindowText(FindControl(dialog, id)); }

void Still(ConnectedInstrument& instrument, float deltaT, std::int32_t total) {
  sim::RunData run;
  run.filteredDeltaT = deltaT;
  run.total = total;
  instrument.Instrument().SetRunDataLive(false, platform::Now());
  instrument.Instrument().SetRunData(run, platform::Now());
}

// Until the data object holds run data with this total.
bool Holds(ConnectedInstrument& instrument, std::int32_t total) {
  return instrument.DrainUntil([&] {
    std::array<std::uint8_t, kRunTimeDataFile.bytes> run{};
    const QuorinFileMgrPtr files = instrument.Data().GetFileMgr();
    return files && files->ReadFile(kRunTimeDataFile, run.data(), run.size()) &&
           static_cast<std::int32_t>(platform::ReadLe32(run, run_time_data::kTotal)) == total;
  });
}

// Runs until `count` run-data records arrived since the start and time has passed.
bool Measure(ConnectedInstrument& instrument, Helper& dialog) {
  return instrument.DrainUntil([&] { return !TextOf(&dialog, Helper::kIdElapsed).isEmpty(); },
                               std::chrono::seconds(8));
}

TEST(DlgFlowRateCalibrationHelper, ARunAveragesDeltaTAndCountsTheTotalFromItsStart) {
  ConnectedInstrument instrument(195);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  Still(instrument, 2.5f, 5000);
  ASSERT_TRUE(Holds(instrument, 5000));
  Helper dialog(&instrument.Data(), "l/m", "Ltr");
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(
      QString::fromStdString(TestArtifactPath("flow_rate_measuring_dialog.png").string())));
  EXPECT_FALSE(FindControl(&dialog, kIdOk)->isEnabled());
  EXPECT_FALSE(FindControl(&dialog, Helper::kIdMeasuredTotal)->isEnabled());

  // Started and stopped before any run data: OK has nothing to take.
  dialog.StartStop();
  EXPECT_EQ(WindowText(FindControl(&dialog, Helper::kIdStart)), "Stop");
  dialog.StartStop();
  EXPECT_TRUE(FindControl(&dialog, kIdOk)->isEnabled());
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  dialog.StartStop();
  ASSERT_TRUE(Measure(instrument, dialog));
  EXPECT_EQ(TextOf(&dialog, Helper::kIdDeltaT), "2.50");
  EXPECT_EQ(TextOf(&dialog, Helper::kIdTotal), "0");
  // The instrument's total reset meanwhile shows as a negative difference.
  Still(instrument, 2.5f, 4800);
  ASSERT_TRUE(instrument.DrainUntil([&] { return TextOf(&dialog, Helper::kIdTotal) == "-200"; }));
  // Notifications while stopped change nothing.
  dialog.StartStop();
  const QString elapsed = TextOf(&dialog, Helper::kIdElapsed);
  instrument.DrainUntil([] { return false; }, std::chrono::milliseconds(600));
  EXPECT_EQ(TextOf(&dialog, Helper::kIdElapsed), elapsed);

  // Typing into the total's edit chooses the total.
  dialog.activateWindow();
  FindControl(&dialog, Helper::kIdMeasuredTotal)->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(FindControlAs<QRadioButton>(&dialog, Helper::kIdFromTotal)->isChecked());
  SetWindowText(FindControl(&dialog, Helper::kIdMeasuredTotal), "120");
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dialog.GetDeltaT(), 2.5);
  const double seconds = TextOf(&dialog, Helper::kIdElapsed).toDouble();
  EXPECT_NEAR(dialog.GetFlowRate(60), 120.0 * 60 / seconds, 1e-9);
}

TEST(DlgFlowRateCalibrationHelper, MeasureFillsTheCalibrationDialogsEdits) {
  ConnectedInstrument instrument(196);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  Still(instrument, 3.25f, 100);
  ASSERT_TRUE(Holds(instrument, 100));
  CDlgFlowRateCalibration calibration(&instrument.Data());
  bool driven = false;
  QTimer::singleShot(0, [&] {
    auto* helper = dynamic_cast<Helper*>(QApplication::activeModalWidget());
    ASSERT_TRUE(helper);
    helper->StartStop();
    ASSERT_TRUE(Measure(instrument, *helper));
    helper->StartStop();
    FindControlAs<QRadioButton>(helper, Helper::kIdFromRate)->setChecked(true);
    SetWindowText(FindControl(helper, Helper::kIdMeasuredRate), "42.5");
    helper->accept();
    driven = true;
  });
  calibration.Measure();
  ASSERT_TRUE(driven);
  EXPECT_EQ(calibration.DeltaTEdit()->text(), "3.25");
  EXPECT_EQ(calibration.FlowRateEdit()->text(), "42.50");
}

}  // namespace
