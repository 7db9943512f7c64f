// The output and aux input calibration wizards driven as an operator would, against the
// simulated instrument over the serial line with its output wired back to its aux input.
#include "tools/ui/pwm_calib_wiz_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <chrono>
#include <functional>

#include "platform/byte_codec.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "support/tool_dialog_test_support.h"

namespace {

double Model(int raw) { return sim::kLoopBackOffset + sim::kLoopBackGain * raw; }

QRadioButton* RadioNamed(QWidget* page, const QString& text) {
  for (auto* radio : page->findChildren<QRadioButton*>())
    if (radio->text().startsWith(text)) return radio;
  return nullptr;
}

std::vector<std::uint8_t> StoredPayload(sim::Instrument& instrument) {
  const auto record = instrument.File(kHardwareConfigFileId);
  if (!record || record->size() < 8 + kHardwareConfigBytes) return {};
  return {record->begin() + 8, record->begin() + 8 + kHardwareConfigBytes};
}

TEST(PwmCalibWizSheet, FirstPagesArePictured) {
  ConnectedInstrument instrument(51);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const std::pair<CalibrationKind, const char*> kinds[] = {
      {CalibrationKind::kPwmOutput, "pwm_output_calibration_wizard.png"},
      {CalibrationKind::kDacOutput, "dac_output_calibration_wizard.png"},
      {CalibrationKind::kAuxInput, "aux_input_calibration_wizard.png"}};
  for (const auto& [kind, file] : kinds) {
    OutputCalibrationSession session(instrument.Data(), kind);
    CPwmCalibWizSheet sheet(session, kind);
    sheet.resize(560, 420);
    sheet.show();
    QApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(QString::fromStdString(TestArtifactPath(file).string())));
  }
}

TEST(PwmCalibWizSheet, PwmWizardFromStartToFinishCalibratesTheAuxInputToo) {
  ConnectedInstrument instrument(52);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  OutputCalibrationSession session(instrument.Data(), CalibrationKind::kPwmOutput);
  session.LoadHardwareConfig();
  CPwmCalibWizSheet sheet(session, CalibrationKind::kPwmOutput);
  sheet.show();
  QWidget* page = sheet.currentPage();
  RadioNamed(page, "0-10V")->click();
  for (auto* box : page->findChildren<QAbstractButton*>())
    if (box->text() == "Calibrate Analog Input") box->click();
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CPwmCalibWizSheet::kRangeSet);
  ASSERT_TRUE(RunUntil([&] { return session.lowSamples.IsFull(); }));
  RadioNamed(sheet.currentPage(), "Please modify the value below to read 10V")->click();
  ASSERT_TRUE(RunUntil([&] { return session.highSamples.IsFull(); }));
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CPwmCalibWizSheet::kOutputTest);
  RunUntil([&] { return false; }, std::chrono::seconds(0));
  sheet.accept();
  EXPECT_TRUE(sheet.Downloaded());

  const std::vector<std::uint8_t> after = StoredPayload(instrument.Instrument());
  ASSERT_EQ(after.size(), kHardwareConfigBytes);
  EXPECT_EQ(platform::ReadLe16(after, 14), 427);
  EXPECT_EQ(platform::ReadLe16(after, 16), 3371);
  EXPECT_EQ(RangeIndexOfModeWord(platform::ReadLe16(after, 12)), 3);
  EXPECT_NEAR(static_cast<std::int16_t>(platform::ReadLe16(after, 0)), Model(427), 3.5);
  EXPECT_NEAR(static_cast<std::int16_t>(platform::ReadLe16(after, 4)), Model(3371), 3.5);
}

TEST(PwmCalibWizSheet, CancelLeavesTheInstrumentAndItsFilesAsTheyWere) {
  ConnectedInstrument instrument(53);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const std::vector<std::uint8_t> before = StoredPayload(instrument.Instrument());
  FlashFileRecordPtr cachedBefore;
  {
    OutputCalibrationSession session(instrument.Data(), CalibrationKind::kDacOutput);
    session.LoadHardwareConfig();
    cachedBefore = instrument.Data().GetFileMgr()->GetRecord(kHardwareConfigFileId);
    ASSERT_TRUE(IsValidFileRecord(cachedBefore));
    CPwmCalibWizSheet sheet(session, CalibrationKind::kDacOutput);
    sheet.show();
    sheet.next();
    ASSERT_TRUE(RunUntil([&] { return session.lowSamples.Held() > 2; }));
    sheet.reject();
  }
  EXPECT_EQ(StoredPayload(instrument.Instrument()), before);
  const FlashFileRecordPtr cachedAfter =
      instrument.Data().GetFileMgr()->GetRecord(kHardwareConfigFileId);
  ASSERT_TRUE(IsValidFileRecord(cachedAfter));
  EXPECT_EQ(FileRecordCheckWord(cachedAfter.get()), FileRecordCheckWord(cachedBefore.get()));
}

TEST(PwmCalibWizSheet, AuxWizardByLoopBackAndItsRefusalWithoutASource) {
  ConnectedInstrument instrument(54, {}, FixtureServices{true, IDOK});
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  OutputCalibrationSession session(instrument.Data(), CalibrationKind::kAuxInput);
  session.LoadHardwareConfig();
  CPwmCalibWizSheet sheet(session, CalibrationKind::kAuxInput);
  sheet.show();
  sheet.next();  // no source chosen: stays
  EXPECT_EQ(sheet.currentId(), CPwmCalibWizSheet::kAuxSource);
  RadioNamed(sheet.currentPage(), "Loopback")->click();
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CPwmCalibWizSheet::kAuxLow);
  ASSERT_TRUE(RunUntil([&] { return session.lowSamples.IsFull(); }));
  sheet.next();
  ASSERT_TRUE(RunUntil([&] { return session.highSamples.IsFull(); }));
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CPwmCalibWizSheet::kAuxLoopBack);
  sheet.accept();
  const std::vector<std::uint8_t> after = StoredPayload(instrument.Instrument());
  ASSERT_EQ(after.size(), kHardwareConfigBytes);
  EXPECT_NEAR(static_cast<std::int16_t>(platform::ReadLe16(after, 0)), sim::kLoopBackOffset, 4.0);
  EXPECT_NEAR(platform::ReadLe16(after, 4), Model(4095), 3.5);
}

}  // namespace
