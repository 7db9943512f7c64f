// The first-generation output calibration wizard against a simulated first-generation
// instrument over the serial line: the output words of file 4 streamed while the pages
// change them, Finish keeping the result, Cancel restoring the start, and no file 4 made
// up when the instrument's could not be read.
#include "tools/ui/pwm_v1_calib_wiz_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <chrono>
#include <functional>

#include "comm/quorin_file_mgr.h"
#include "platform/byte_codec.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "support/tool_dialog_test_support.h"
#include "toolkit/ui/dialog_controls.h"
#include "tools/ui/pwm_calib_wiz_sheet.h"

namespace {

using PWMV1::CPwmCalibWizSheet;

// The output words of the instrument's file 4 (mode, minimum, maximum, test value), and
// whether it holds them in RAM only.
struct OutputWords {
  std::uint16_t mode, minimum, maximum, test;
  bool operator==(const OutputWords&) const = default;
};
std::optional<OutputWords> Stored(sim::Instrument& instrument) {
  const auto record = instrument.File(kAuxSystemFileId);
  if (!record || record->size() < 8 + kAuxSystemBytes) return std::nullopt;
  const std::span<const std::uint8_t> p(record->data() + 8, kAuxSystemBytes);
  return OutputWords{platform::ReadLe16(p, 40), platform::ReadLe16(p, 42),
                     platform::ReadLe16(p, 44), platform::ReadLe16(p, 46)};
}

template <typename T>
T* Control(QWizard& sheet, int id) {
  return FindControlAs<T>(sheet.currentPage(), id);
}

TEST(PwmV1CalibWizSheet, FromStartToFinishTheInstrumentFollowsAndKeepsTheResult) {
  ConnectedInstrument instrument(191, FirstGenerationInstrument());
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  ASSERT_EQ(instrument.Data().GetFileMgr()->Generation(), 1);
  FirstGenOutputCalibration calibration(instrument.Data());
  ASSERT_TRUE(calibration.Start());
  CPwmCalibWizSheet sheet(calibration);
  sheet.resize(560, 420);
  sheet.show();
  QApplication::processEvents();
  EXPECT_TRUE(sheet.grab().save(QString::fromStdString(
      TestArtifactPath("first_gen_output_calibration_wizard.png").string())));

  Control<QRadioButton>(sheet, 21001)->click();  // 4-20 mA
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CPwmCalibWizSheet::kRangeSet);
  // The stored maximum lies outside 4096 .. 6096: the page starts at 100 .. 5096.
  EXPECT_EQ(Control<QSpinBox>(sheet, 2326)->value(), 100);
  EXPECT_EQ(Control<QSpinBox>(sheet, 1058)->value(), 0);
  Control<QSpinBox>(sheet, 2326)->setValue(120);
  ASSERT_TRUE(RunUntil([&] {
    const auto w = Stored(instrument.Instrument());
    return w && w->minimum == 120 && (w->mode & 1) && w->test == 0;
  })) << "the low end is output while it is adjusted";
  EXPECT_TRUE(instrument.Instrument().IsFileTemporary(kAuxSystemFileId));
  Control<QRadioButton>(sheet, 21002)->click();
  Control<QSpinBox>(sheet, 1058)->setValue(250);
  ASSERT_TRUE(RunUntil([&] {
    const auto w = Stored(instrument.Instrument());
    return w && w->maximum == 4846 && w->test == 4095;
  })) << "the high end is output while it is adjusted";

  sheet.next();
  ASSERT_EQ(sheet.currentId(), CPwmCalibWizSheet::kOutputTest);
  Control<QSlider>(sheet, 2331)->setValue(12);
  ASSERT_TRUE(RunUntil([&] {
    const auto w = Stored(instrument.Instrument());
    return w && w->test == (12 - 4) * 4095 / 16;
  }));
  sheet.accept();
  ASSERT_TRUE(RunUntil([&] {
    const auto w = Stored(instrument.Instrument());
    return w && (w->mode & 1) == 0 && !instrument.Instrument().IsFileTemporary(kAuxSystemFileId);
  })) << "the last write keeps the result with the test bit clear";
  const auto w = Stored(instrument.Instrument());
  EXPECT_EQ(w->minimum, 120);
  EXPECT_EQ(w->maximum, 4846);
  EXPECT_EQ((w->mode >> 2) & 0x3F, 0);
}

TEST(PwmV1CalibWizSheet, CancelPutsTheStartBackAndAMissingFileIsNeverMadeUp) {
  ConnectedInstrument instrument(192, FirstGenerationInstrument());
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const std::optional<OutputWords> before = Stored(instrument.Instrument());
  ASSERT_TRUE(before);
  {
    FirstGenOutputCalibration calibration(instrument.Data());
    ASSERT_TRUE(calibration.Start());
    CPwmCalibWizSheet sheet(calibration);
    sheet.show();
    Control<QRadioButton>(sheet, 21004)->click();  // 0-10 V
    sheet.next();
    Control<QSpinBox>(sheet, 2326)->setValue(50);
    ASSERT_TRUE(RunUntil([&] {
      const auto w = Stored(instrument.Instrument());
      return w && w->minimum == 50;
    }));
    sheet.reject();
  }
  ASSERT_TRUE(RunUntil([&] { return Stored(instrument.Instrument()) == before; }))
      << "the instrument's output words as they were, the test bit clear";
  EXPECT_FALSE(instrument.Instrument().IsFileTemporary(kAuxSystemFileId));

  // Without file 4 in the instrument nor in the cache the wizard refuses to start: it
  // never streams a record of zeros over the instrument's settings.
  instrument.Instrument().RemoveFile(kAuxSystemFileId);
  instrument.Data().GetFileMgr()->SetRecord(kAuxSystemFileId, nullptr);
  EXPECT_EQ(RunCalibrationWizard(instrument.Data(), CalibrationKind::kPwmOutput, nullptr), 2);
  ASSERT_FALSE(instrument.Prompts().Asked().empty());
  EXPECT_NE(instrument.Prompts().Asked().back().text.find("could not be read"), std::string::npos);
  QApplication::processEvents();
  EXPECT_FALSE(instrument.Instrument().File(kAuxSystemFileId));
}

}  // namespace
