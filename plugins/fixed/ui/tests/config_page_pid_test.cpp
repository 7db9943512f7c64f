// The PID Control and Auto/Manual Setpoint pages: the PID record they keep in section 15,
// the firmware gates, the set-point source, the schedule grids' time and flow rules and a
// bad cell that leaves section 14 as it was.
#include <QTableWidget>

#include "plugins/fixed/control_record_list.h"
#include "plugins/fixed/ui/config_page_pid.h"
#include "plugins/fixed/ui/config_page_setpoint.h"
#include "support/page_test_support.h"
#include "toolkit/id_exception.h"

namespace {

// Drives two pages that keep their state in host sections: the PID page in a record of section 15
// with its set-point value in section 4, the set-point page in the schedule of section 14. The
// tests put bytes in place, open the page, change controls and leave it with OnKillActive, which
// either stores or refuses. This helper replaces the whole cell item; the grid owns the new one
// and deletes the old.
void SetCell(QTableWidget* grid, int row, int column, const char* text) {
  grid->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

TEST_F(ConfigPages, PidOlderRecordStartsEnabledAndIsRewrittenWithLayout1) {
  data_.SetFirmware(2008, 214);
  std::vector<std::uint8_t> record(36, 0);
  record[0] = 18;
  record[2] = 1;
  record[4] = 0x02;  // source: fixed value, layout 0
  float p = 2.5f;
  std::memcpy(record.data() + 8, &p, 4);
  // Four zero bytes close the list after the 36-byte record, as in the list the Output page
  // creates.
  record.insert(record.end(), 4, 0);
  data_.Put(15, record, 2);
  AccessSection<CSysAuxCfgSection>(&data_, SectionAccess::kCreate)
      .SetF32(aux_config::kSetpointValue, 12.5f);
  auto& page = Open<CQuorinConfigPagePidCtrl>();
  // Layout 0 says nothing about being enabled, so such a record is shown as enabled.
  EXPECT_TRUE(FindControlAs<QCheckBox>(&page, 1020)->isChecked());
  EXPECT_EQ(Edit(page, 1015)->text(), "2.50");
  EXPECT_EQ(FindControlAs<QLabel>(&page, 1023)->text(), "Value:");
  EXPECT_EQ(Edit(page, 1022)->text(), "12.50");

  FindControlAs<QCheckBox>(&page, 1030)->setChecked(true);  // 2008.0214 cannot force the output
  // The box takes its own tick back after one message, so the refused choice is never left on
  // display.
  EXPECT_FALSE(FindControlAs<QCheckBox>(&page, 1030)->isChecked());
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  Type(page, 1022, "7.25");
  ASSERT_TRUE(page.OnKillActive());
  const auto list = data_.Bytes(15);
  // The source stays 2 and the enabled and layout bits add 0x0C, giving 0x0E: leaving the page
  // upgrades an old record.
  EXPECT_EQ(U16(list, 4), 0x000E);  // source 2, enabled, layout 1
  EXPECT_EQ(F32(data_.Bytes(4), aux_config::kSetpointValue), 7.25f);
  Combo(page, 1019)->setCurrentIndex(0);
  EXPECT_TRUE(Edit(page, 1022)->isHidden());
  Type(page, 1016, "x");
  EXPECT_FALSE(page.OnKillActive());
  EXPECT_EQ(page.Beeps(), 1);
  Picture(page, "fixed_page_pid.png");

  data_.SetFirmware(2008, 215);
  // Firmware 2008.0215, one step later, is the first of the two that lets the box stay ticked.
  auto& newer = Open<CQuorinConfigPagePidCtrl>();
  FindControlAs<QCheckBox>(&newer, 1030)->setChecked(true);
  EXPECT_TRUE(FindControlAs<QCheckBox>(&newer, 1030)->isChecked());
}

TEST_F(ConfigPages, PidRecordIntoADamagedListIsReportedAndNothingChanges) {
  data_.SetFirmware(2008, 901);
  std::vector<std::uint8_t> damaged(12, 0);
  damaged[0] = 40;  // a record longer than the section
  damaged[2] = 2;
  data_.Put(15, damaged, 2);
  auto& page = Open<CQuorinConfigPagePidCtrl>();
  EXPECT_FALSE(page.OnKillActive());
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(
      prompt_->Asked()[0].text,
      "The PID parameters were not stored: the control records of this configuration are damaged.");
  // The list must stay byte for byte as it was, because a record cannot be placed reliably when
  // the lengths in the list do not add up.
  EXPECT_EQ(data_.Bytes(15), damaged);
}

TEST_F(ConfigPages, PidRangeTextKeepsToTheArgumentsOfItsFormat) {
  data_.SetFirmware(2008, 901);
  SectionView output = AccessSection<CSysOutputSection>(&data_, SectionAccess::kCreate);
  output.SetU16(output_config::kAnalogOutMode, 0x83);
  output.SetF32(output_config::kAnalogOutMinFlow, 1.0f);
  output.SetF32(output_config::kAnalogOutMaxFlow, 20.0f);
  auto& page = Open<CQuorinConfigPagePidCtrl>();
  // Exactly 40 characters are compared, ending with the upper limit, so whatever follows the
  // numbers is left open.
  EXPECT_EQ(page.InputRangeText().substr(0, 40), "Same as analog output range: 1.0 to 20.0");
}

TEST(SetpointCells, TimeAndFlowRules) {
  // A colon separates a part worth 60 from the rest: 1:30 is 60 + 30 = 90. Blanks before a number
  // or before the colon are skipped, and an empty cell is 0.
  for (auto [text, value] :
       {std::pair{"1:30", 90}, {"90", 90}, {"", 0}, {" 2:05", 125}, {"2 :05", 125}}) {
    EXPECT_EQ(ParseSetpointTime(text, 1), value) << text;
  }
  // Blanks after the last digit are refused, as are a missing part after the colon and 70000,
  // which is more than the 16-bit field of the schedule holds.
  for (const char* bad : {"1:30 ", "1:5x", "x", "-5", "70000", "1:"}) {
    EXPECT_THROW(ParseSetpointTime(bad, 2), StreamingException) << bad;
  }
  // The loop above already proves that this text throws, so the try block only has to look at the
  // message.
  try {
    ParseSetpointTime("1:5x", 2);
  } catch (const StreamingException& error) {
    EXPECT_EQ(error.Message(), "Invalid time or duration value '1:5x' row (2)");
  }
  EXPECT_EQ(ParseSetpointFlow(" 1.5", 1), 1.5);
  EXPECT_THROW(ParseSetpointFlow("1.5 l", 1), StreamingException);
  EXPECT_EQ(SetpointTimeText(61), "1:01");
  EXPECT_EQ(SetpointTimeText(59), "59");
}

TEST_F(ConfigPages, SetpointGridsToSection14) {
  // The section is an 8-byte header and rows of 12 bytes: two 16-bit times and a double flow at
  // +4. The automatic rows start at 8 and the manual ones at 128, and 8 + 20 * 12 = 248.
  std::vector<std::uint8_t> schedule(248, 0);
  schedule[8 + 4 + 6] = 0x14;  // row 1: start 0, duration 0, flow 5.0: shown empty
  schedule[8 + 4 + 7] = 0x40;
  schedule[8 + 12] = 61;  // row 2: start 61 minutes, duration 59 s
  schedule[8 + 14] = 59;
  data_.Put(14, schedule);
  auto& page = Open<CQuorinConfigPageProgSetpoint>();
  QTableWidget* automatic = page.AutomaticGrid();
  EXPECT_EQ(automatic->item(0, 2)->text(), "");
  EXPECT_EQ(automatic->item(1, 0)->text(), "1:01");
  EXPECT_EQ(automatic->item(1, 1)->text(), "59");
  SetCell(page.ManualGrid(), 0, 0, "2:05");
  SetCell(page.ManualGrid(), 0, 1, "1.5");
  FindControlAs<QCheckBox>(&page, 1014)->setChecked(true);

  SetCell(automatic, 1, 1, "1:5x");
  EXPECT_FALSE(page.OnKillActive());
  // The message counts rows from 1, so grid row 1 is reported as row (2).
  EXPECT_EQ(prompt_->Asked().back().text, "Invalid time or duration value '1:5x' row (2)");
  // The manual row and the check box were valid, yet neither was stored: one bad cell holds back
  // the whole section.
  EXPECT_EQ(data_.Bytes(14), schedule);

  SetCell(automatic, 1, 1, "1:05");
  ASSERT_TRUE(page.OnKillActive());
  const auto stored = data_.Bytes(14);
  EXPECT_EQ(U16(stored, 6), 1);
  // The flow of 5.0 had no duration and was shown empty, so saving clears all 12 bytes of that
  // row.
  EXPECT_EQ(std::vector<std::uint8_t>(stored.begin() + 8, stored.begin() + 20),
            std::vector<std::uint8_t>(12, 0));
  EXPECT_EQ(U16(stored, 20), 61);
  EXPECT_EQ(U16(stored, 22), 65);
  EXPECT_EQ(U16(stored, 128), 125);
  double flow;
  // Copied out bytewise because offset 132 is not a multiple of 8 and a double could not be read
  // there directly.
  std::memcpy(&flow, stored.data() + 132, 8);
  EXPECT_EQ(flow, 1.5);
  Picture(page, "fixed_page_setpoint.png");
}
