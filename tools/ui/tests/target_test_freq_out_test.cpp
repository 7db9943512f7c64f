// The frequency output test against a simulated first-generation instrument over the
// serial line: the square wave follows the frequency, 0 is refused, and closing leaves the
// output calibration words and the test bit as they were before the test.
#include "tools/ui/target_test_freq_out.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSpinBox>
#include <array>
#include <chrono>
#include <functional>

#include "comm/quorin_file_mgr.h"
#include "platform/byte_codec.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "support/tool_dialog_test_support.h"

namespace {

// Compares the payload of file 4 in the simulated instrument before and after the dialog has
// driven the frequency output. The payload is what follows the record's first 8 bytes, and it
// comes back empty when the file is absent or too short. While the dialog is open, its spin box
// changes the period in the payload, and the tests wait for the instrument's output to follow.
// Closing has to bring the instrument and the file cache back to the same bytes.
std::vector<std::uint8_t> StoredPayload(sim::Instrument& instrument) {
  const auto record = instrument.File(kAuxSystemFileId);
  if (!record || record->size() < 8 + kAuxSystemBytes) return {};
  return {record->begin() + 8, record->begin() + 8 + kAuxSystemBytes};
}

// Period and high time are in counts of a 25 MHz clock: 3 kHz gives 25000000 / 3000 = 8333 and
// half of that, 4166, both rounded down. No output at all counts as false.
bool OutputAt(sim::Instrument& instrument, std::uint16_t period, std::uint16_t high) {
  const auto output = instrument.FrequencyOutputNow();
  return output && output->periodCounts == period && output->highCounts == high;
}

TEST(TargetTestFreqOut, TheSquareWaveFollowsZeroIsRefusedAndClosingRestores) {
  ConnectedInstrument instrument(193, FirstGenerationInstrument());
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const std::vector<std::uint8_t> before = StoredPayload(instrument.Instrument());
  // Two empty payloads would compare equal at the end, so the starting one must hold data.
  ASSERT_FALSE(before.empty());
  {
    CTargetTestFreqOut dialog(instrument.Data());
    ASSERT_TRUE(dialog.Started());
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(
        QString::fromStdString(TestArtifactPath("frequency_out_test.png").string())));
    ASSERT_TRUE(RunUntil([&] { return OutputAt(instrument.Instrument(), 5000, 2500); }))
        << "5 kHz at the start";
    EXPECT_NEAR(instrument.Instrument().FrequencyOutputNow()->Hertz(), 5000.0, 1e-9);

    dialog.FrequencyBox()->setValue(3);
    ASSERT_TRUE(RunUntil([&] { return OutputAt(instrument.Instrument(), 8333, 4166); }));
    // A typed 0 has no period: the output keeps its frequency.
    dialog.FrequencyBox()->setValue(0);
    // Offset 44 carries the period; 8333 is still the value for 3 kHz.
    EXPECT_EQ(platform::ReadLe16(dialog.Test().Payload(), 44), 8333);
    // The arrows stop at 1 and 25 kHz.
    dialog.FrequencyBox()->setValue(25);
    dialog.FrequencyBox()->stepUp();
    EXPECT_EQ(dialog.FrequencyBox()->value(), 25);
    EXPECT_EQ(platform::ReadLe16(dialog.Test().Payload(), 44), 1000);
    ASSERT_TRUE(RunUntil([&] { return OutputAt(instrument.Instrument(), 1000, 500); }));
    dialog.reject();
  }
  // Checked without delivering further events, so the restoring must be complete once the dialog
  // has closed and been destroyed.
  EXPECT_FALSE(instrument.Instrument().FrequencyOutputNow());
  EXPECT_EQ(StoredPayload(instrument.Instrument()), before)
      << "the output calibration in words 42 to 46 survives the test";
  EXPECT_FALSE(instrument.Instrument().IsFileTemporary(kAuxSystemFileId));
  std::array<std::uint8_t, kAuxSystemBytes> cached{};
  ASSERT_TRUE(
      instrument.Data().GetFileMgr()->ReadFile(kSysAuxConfigV1File, cached.data(), cached.size()));
  EXPECT_EQ(std::vector<std::uint8_t>(cached.begin(), cached.end()), before)
      << "the cache holds what the instrument holds, the test bit clear";
}

TEST(TargetTestFreqOut, WithoutAUsableFile4TheDialogClosesAndWritesNothing) {
  ConnectedInstrument instrument(194, FirstGenerationInstrument());
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const std::vector<std::uint8_t> before = StoredPayload(instrument.Instrument());
  // Only the cached record goes; the instrument keeps its file 4, which must come through
  // unchanged.
  instrument.Data().GetFileMgr()->SetRecord(kAuxSystemFileId, nullptr);
  CTargetTestFreqOut dialog(instrument.Data());
  EXPECT_FALSE(dialog.Started());
  ASSERT_FALSE(instrument.Prompts().Asked().empty());
  EXPECT_EQ(instrument.Prompts().Asked().back().textId, 18241u);
  // Nobody presses a button here: a dialog that did not start has to return from exec by itself.
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  // The condition never holds, so this simply delivers events for a second, time enough for a
  // stray write to show up.
  RunUntil([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(StoredPayload(instrument.Instrument()), before);
  EXPECT_FALSE(instrument.Instrument().FrequencyOutputNow());
}

}  // namespace
