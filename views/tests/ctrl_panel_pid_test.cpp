// The PID panel against the simulator: the setpoint and the manual output reach holding
// registers 5 and 4 within their clamps, the flow follows the output, parameters go down
// as file 15 (a temporary download is lost at the instrument's restart, a permanent one
// is not), and a silent instrument makes a write fail visibly.
#include "views/ctrl_panel_pid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <bit>
#include <string>
#include <vector>

#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "platform/clock.h"
#include "sim/file_store.h"
#include "sim/testing/connected_instrument.h"
#include "support/view_test_support.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/up_down_ctrl.h"
#include "views/pid_parameters.h"
#include "views/scale_format.h"
#include "views/view_text_ids.h"

namespace {

// File 15 with one PID block: set point from this program, the given flags, P 0.5, range.
std::vector<std::uint8_t> CalcData(std::uint32_t flags, float maximum, float minimum) {
  PayloadBytes payload(40);
  payload.U16(0, 18)
      .U16(2, 1)
      .U32(4, flags)
      .F32(8, 0.5f)
      .F32(12, 0.1f)
      .F32(16, 1.0f)
      .F32(20, 0.0f)
      .F32(24, maximum)
      .F32(28, minimum);
  return payload.Bytes();
}

float SimP(sim::Instrument& instrument) {
  const auto record = instrument.File(15);
  const std::uint8_t* p = record->data() + 8 + 8;  // record header, then the block's P
  return std::bit_cast<float>(
      static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24));
}

class PidPanelTest : public testing::Test {
 protected:
  void Start(std::uint32_t flags, float maximum = 100, float minimum = 0) {
    instrument_.Instrument().InstallFile(
        15, sim::BuildFileRecord(15, 2, CalcData(flags, maximum, minimum)));
    ASSERT_TRUE(instrument_.ConnectAndReadFiles());
    panel_ = std::make_unique<CCtrlPanelPid>();
    panel_->show();
    ASSERT_TRUE(panel_->DataItem()->IsActive());
    // The live block fills the setpoint field, which then becomes editable.
    ASSERT_TRUE(instrument_.DrainUntil([&] { return !Field(1199)->text().isEmpty(); }));
  }
  QLineEdit* Field(int id) { return FindControlAs<QLineEdit>(panel_.get(), id); }
  std::uint16_t SimRegister(int index) { return instrument_.Instrument().HoldingRegister(index); }
  // The instrument carries out these requests but its replies never arrive.
  void Silence(std::uint16_t command) {
    sim::Fault fault;
    fault.kind = sim::FaultKind::Silence;
    fault.command = command;
    fault.count = 20;
    instrument_.Simulator().InjectFault(fault);
  }

  ConnectedInstrument instrument_{44};
  std::unique_ptr<CCtrlPanelPid> panel_;
};

TEST(PidScalingTest, RegisterValuesAreClampedAndAnEmptyRangeIsRefused) {
  const SetpointRange range{.upper = 100, .lower = 0};
  EXPECT_EQ(SetpointRegisterValue(50, range), 32768);
  EXPECT_EQ(SetpointRegisterValue(150, range), 65535);
  EXPECT_EQ(SetpointRegisterValue(-5, range), 0);
  EXPECT_FALSE(SetpointRegisterValue(5, {.upper = 0, .lower = 0}));
  EXPECT_FALSE(SetpointRegisterValue(5, {.upper = 0, .lower = 10}));
  EXPECT_EQ(ManualOutputRegisterValue(4095), 65520);
  EXPECT_EQ(ManualOutputRegisterValue(5000), 65520);
  EXPECT_EQ(ManualOutputRegisterValue(-3), 0);
  EXPECT_EQ(ManualOutputRegisterValue(12.9), 192);
  EXPECT_STREQ(ScaleFormat(0.01), "%.3f");
  EXPECT_STREQ(ScaleFormat(0.1), "%.2f");
  EXPECT_STREQ(ScaleFormat(1.0), "%.1f");
  EXPECT_STREQ(ScaleFormat(50), "%.0f");
}

TEST_F(PidPanelTest, SetpointAndManualOutputReachTheirRegisters) {
  Start(0x1);  // set point from this program, PID off: manual output allowed
  EXPECT_TRUE(Field(CCtrlPanelPid::kIdSetpointEdit)->isEnabled());
  EXPECT_TRUE(Field(CCtrlPanelPid::kIdManualOutput)->isEnabled());

  panel_->OnPopupValue(CCtrlPanelPid::kIdSetpointEdit, "50");
  EXPECT_EQ(SimRegister(5), 32768);
  panel_->OnPopupValue(CCtrlPanelPid::kIdSetpointEdit, "150");  // held to the range
  EXPECT_EQ(Field(CCtrlPanelPid::kIdSetpointEdit)->text().toStdString(), "100.00");
  EXPECT_EQ(SimRegister(5), 65535);

  // A step with the arrow key sends the stepped value.
  QTest::keyClick(Field(CCtrlPanelPid::kIdSetpointEdit), Qt::Key_Down);
  EXPECT_EQ(Field(CCtrlPanelPid::kIdSetpointEdit)->text().toStdString(), "99.75");
  EXPECT_EQ(SimRegister(5), 65371);  // 99.75 x 65535 / 100, rounded

  panel_->OnPopupValue(CCtrlPanelPid::kIdManualOutput, "5000");  // held to 0 ... 4095
  EXPECT_EQ(SimRegister(4), 65520);
  // The flow follows the output towards full scale (200).
  EXPECT_TRUE(instrument_.DrainUntil([&] { return Field(2354)->text().toDouble() > 150; }))
      << Field(2354)->text().toStdString() << " "
      << instrument_.Instrument().LoopFlow(platform::Now());
  panel_->OnPopupValue(CCtrlPanelPid::kIdManualOutput, "-3");
  EXPECT_EQ(SimRegister(4), 0);
  EXPECT_EQ(instrument_.Prompts().AskedCount(), 0u);
}

// Each entry has its up-down control; a click steps the edit within its range and sends the
// value like any other entry of the operator's.
TEST_F(PidPanelTest, UpDownControlsStepTheirEditsWithinTheirRanges) {
  Start(0x1, 80, 20);
  const auto spin = [&](int id) { return FindControlAs<CUpDownCtrl>(panel_.get(), id); };
  for (int id :
       {CCtrlPanelPid::kIdSetpointSpin, CCtrlPanelPid::kIdManualOutputSpin, 1105, 1228, 1229, 1230})
    ASSERT_NE(spin(id), nullptr) << id;
  EXPECT_TRUE(spin(CCtrlPanelPid::kIdSetpointSpin)->isEnabled()) << "it follows its edit";

  panel_->OnPopupValue(CCtrlPanelPid::kIdSetpointEdit, "79.5");
  emit spin(CCtrlPanelPid::kIdSetpointSpin)->deltaPos(-1);  // the up arrow, once
  EXPECT_EQ(Field(CCtrlPanelPid::kIdSetpointEdit)->text().toStdString(), "80.00")
      << "held to 20 ... 80";
  EXPECT_EQ(SimRegister(5), 65535);

  panel_->OnPopupValue(CCtrlPanelPid::kIdManualOutput, "10");
  emit spin(CCtrlPanelPid::kIdManualOutputSpin)->deltaPos(-1);
  EXPECT_EQ(Field(CCtrlPanelPid::kIdManualOutput)->text().toStdString(), "11");
  EXPECT_EQ(SimRegister(4), 11 * 16);
  EXPECT_EQ(instrument_.Prompts().AskedCount(), 0u);
}

TEST_F(PidPanelTest, AnEmptySetpointRangeSendsNothing) {
  Start(0x1, 20, 20);
  const std::uint16_t before = SimRegister(5);
  panel_->OnPopupValue(CCtrlPanelPid::kIdSetpointEdit, "20");
  EXPECT_EQ(SimRegister(5), before);
  ASSERT_EQ(instrument_.Prompts().AskedCount(), 1u);
  EXPECT_EQ(instrument_.Prompts().Asked()[0].textId, kTextEmptySetpointRange);
}

TEST_F(PidPanelTest, TemporaryParametersAreLostAtRestartPermanentOnesAreNot) {
  Start(0x5);  // PID on: the manual output is the instrument's
  EXPECT_FALSE(Field(CCtrlPanelPid::kIdManualOutput)->isEnabled());
  const FlashFileRecordPtr mirrored = instrument_.Data().GetFileMgr()->GetRecord(15);

  panel_->OnPopupValue(CCtrlPanelPid::kIdP, "0.75");
  EXPECT_TRUE(instrument_.Instrument().IsFileTemporary(15));
  EXPECT_FLOAT_EQ(SimP(instrument_.Instrument()), 0.75f);
  // The program's mirror takes the record once the instrument took it; the old one is untouched.
  EXPECT_FLOAT_EQ(ReadPidParameters(instrument_.Data().GetFileMgr()->GetRecord(15).get())->P(),
                  0.75f);
  EXPECT_FLOAT_EQ(ReadPidParameters(mirrored.get())->P(), 0.5f);
  instrument_.Instrument().Restart(platform::Now());
  EXPECT_FLOAT_EQ(SimP(instrument_.Instrument()), 0.5f);

  // Unticking "temporary" asks, and on Yes the parameters go down for good.
  instrument_.Prompts().Answer({IDYES});
  panel_->OnPopupValue(CCtrlPanelPid::kIdP, "0.8");
  FindControlAs<QCheckBox>(panel_.get(), CCtrlPanelPid::kIdTemporary)->setChecked(true);
  FindControlAs<QCheckBox>(panel_.get(), CCtrlPanelPid::kIdTemporary)->click();
  EXPECT_FALSE(instrument_.Instrument().IsFileTemporary(15));
  instrument_.Instrument().Restart(platform::Now());
  EXPECT_FLOAT_EQ(SimP(instrument_.Instrument()), 0.8f);
}

TEST_F(PidPanelTest, ASilentInstrumentMakesAWriteFailVisibly) {
  Start(0x1);
  panel_->OnPopupValue(CCtrlPanelPid::kIdSetpointEdit, "40");
  Silence(quorin::kFnWriteSingleRegister);
  panel_->OnPopupValue(CCtrlPanelPid::kIdSetpointEdit, "70");
  // The instrument may have carried it out; the program was never told, so it says so.
  ASSERT_GE(instrument_.Prompts().AskedCount(), 1u);
  EXPECT_EQ(instrument_.Prompts().Asked().back().textId, kTextWriteFailed);
  EXPECT_NE(Field(CCtrlPanelPid::kIdSetpointEdit)->text().toStdString(), "70.00");

  // A failed download leaves the program's file 15 as it was.
  Silence(0x6602);
  panel_->OnPopupValue(CCtrlPanelPid::kIdP, "0.9");
  EXPECT_FLOAT_EQ(ReadPidParameters(instrument_.Data().GetFileMgr()->GetRecord(15).get())->P(),
                  0.5f);
  EXPECT_EQ(instrument_.Prompts().Asked().back().textId, kTextWriteFailed);
  EXPECT_EQ(Field(CCtrlPanelPid::kIdP)->text().toStdString(), "0.50");
  instrument_.Simulator().ClearFaults();
}

}  // namespace
