// The flow-rate calibration dialog against the simulated instrument: points taken,
// downloaded as file 11 and read back; calibration files saved, loaded and refused.
#include "tools/ui/dlg_flow_rate_calibration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <fstream>

#include "comm/flash_file_transfer.h"
#include "config/linearization_table.h"
#include "config/tests/support/fake_program_factory.h"
#include "platform/tests/support/temp_dir.h"
#include "sim/testing/connected_instrument.h"

namespace {

void Enter(CDlgFlowRateCalibration& dialog, const char* deltaT, const char* flowRate) {
  dialog.DeltaTEdit()->setText(QString::fromLatin1(deltaT));
  dialog.FlowRateEdit()->setText(QString::fromLatin1(flowRate));
  dialog.AddPoint();
}

TEST(DlgFlowRateCalibration, ThreePointsAreDownloadedAndReadBack) {
  ConnectedInstrument instrument(56);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  CDlgFlowRateCalibration dialog(&instrument.Data());
  dialog.UnitBox()->setCurrentIndex(3);  // l/m
  Enter(dialog, "2", "20");
  Enter(dialog, "-6", "-60");
  Enter(dialog, "4", "40");
  dialog.Download();
  ASSERT_TRUE(dialog.Result());
  {
    FlashFileTransfer transfer(instrument.Data(), PendingDownload::kNone, FlashErase::kKeep,
                               HardwareConfig::kProtected);
    transfer.QueueFileDownload(kLinearTableFileId, dialog.Result(), DownloadForce::kAlways);
    ASSERT_TRUE(transfer.DownloadFiles(TransferProgress::kHidden));
  }
  const auto stored = instrument.Instrument().File(kLinearTableFileId);
  ASSERT_TRUE(stored);
  const std::span<const std::uint8_t> payload(stored->data() + 8, stored->size() - 10);
  const auto table = ReadLinearizationPayload(payload);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->unitName, "l/m");
  ASSERT_EQ(table->points.size(), 4u);  // with the origin
  const float want[][2] = {{0, 0}, {2, 20}, {4, 40}, {6, 60}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(table->points[i].deltaT, want[i][0]);
    EXPECT_FLOAT_EQ(table->points[i].flowRate, want[i][1]);
  }
  // The dialog opened again starts from what the instrument now holds.
  {
    FlashFileTransfer upload(instrument.Data(), PendingDownload::kNone, FlashErase::kKeep,
                             HardwareConfig::kProtected);
    ASSERT_TRUE(upload.UploadFiles(kLinearTableFileId));
  }
  CDlgFlowRateCalibration again(&instrument.Data());
  EXPECT_EQ(again.Calibration().Points().size(), 4u);
  EXPECT_EQ(again.UnitBox()->currentIndex(), 3);
}

TEST(DlgFlowRateCalibration, CalibrationFilesSavedLoadedAndRefused) {
  ConnectedInstrument instrument(57);
  TempDir dir;
  CDlgFlowRateCalibration dialog(nullptr);
  Enter(dialog, "1", "10");
  Enter(dialog, "3", "30");
  ASSERT_TRUE(dialog.SaveFile(dir / "points.csv"));
  EXPECT_FALSE(dialog.SaveFile(dir / "missing" / "points.csv"));
  EXPECT_EQ(instrument.Prompts().AskedCount(), 1u);

  const struct {
    const char* name;
    const char* text;
  } damaged[] = {{"empty.csv", ""},
                 {"header.csv", "Delta,Flow\n1,2\n3,4\n"},
                 {"one.csv", "DeltaT,FlowRate\n1,2\n"},
                 {"short.csv", "DeltaT,FlowRate\n1,2\n3\n"},
                 {"nan.csv", "DeltaT,FlowRate\n1,2\nnan,4\n"}};
  for (const auto& d : damaged) {
    std::ofstream(dir / d.name) << d.text;
    EXPECT_FALSE(dialog.LoadFile(dir / d.name)) << d.name;
    EXPECT_EQ(dialog.Calibration().Points().size(), 2u) << d.name;
    EXPECT_EQ(instrument.Prompts().Asked().back().text, "Invalid Linearization table") << d.name;
  }
  EXPECT_FALSE(dialog.LoadFile(dir / "nothing.csv"));

  CDlgFlowRateCalibration other(nullptr);
  ASSERT_TRUE(other.LoadFile(dir / "points.csv"));
  ASSERT_EQ(other.Calibration().Points().size(), 2u);
  EXPECT_FLOAT_EQ(other.Calibration().Points()[1].flowRate, 30);
}

// Grams per minute is offered only where the program offers mass units; a table stored in
// grams opens on the first unit without them.
TEST(DlgFlowRateCalibration, GramsPerMinuteOnlyWithMassUnits) {
  ConnectedInstrument instrument(198);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  FakeHost::features = {};
  FakeHost::features.enableMassUnits = 1;
  CDlgFlowRateCalibration withMass(&instrument.Data(), nullptr, &FakeHost::CreateObjImpl);
  ASSERT_EQ(withMass.UnitBox()->count(), 6);
  EXPECT_EQ(withMass.UnitBox()->itemText(5), "g/m");
  withMass.UnitBox()->setCurrentIndex(5);
  Enter(withMass, "2", "20");
  withMass.Download();
  ASSERT_TRUE(withMass.Result());
  instrument.Data().GetFileMgr()->SetRecord(kLinearTableFileId, withMass.Result());

  FakeHost::features.enableMassUnits = 0;
  CDlgFlowRateCalibration without(&instrument.Data(), nullptr, &FakeHost::CreateObjImpl);
  EXPECT_EQ(without.UnitBox()->count(), 5);
  EXPECT_EQ(without.UnitBox()->currentIndex(), 0);
  EXPECT_EQ(without.Calibration().Points().size(), 2u);
  CDlgFlowRateCalibration reopened(&instrument.Data(), nullptr,
                                   [](std::int32_t type, IQuorinLinkObjBase** out) {
                                     FakeHost::features.enableMassUnits = 1;
                                     return FakeHost::CreateObjImpl(type, out);
                                   });
  EXPECT_EQ(reopened.UnitBox()->currentIndex(), 5);
  FakeHost::features = {};
}

}  // namespace
