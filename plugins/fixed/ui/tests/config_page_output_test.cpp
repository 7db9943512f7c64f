// The Output page and its four child dialogs through their controls: the analog modes and
// what each stores, the PID dialog by firmware and its record in section 15, and the
// digital outputs' mode lists, operands and the one-totalizer-pulse rule.
#include "plugins/fixed/ui/config_page_output.h"
#include "support/page_test_support.h"

namespace {

// Drives the page as an operator would, setting controls by number and calling OnApply, then reads
// raw words and floats back from sections 7 and 15. The mode combo box has the number 1010 on the
// page and on the digital output dialogs alike, so one helper serves both. The firmware is set
// before a page is opened, because the mode list and the choice of PID dialog depend on it.
QComboBox* ModeOf(QWidget* dialog) { return FindControlAs<QComboBox>(dialog, 1010); }

}  // namespace

TEST_F(ConfigPages, OutputFrequencyModeStoresRangesAndDuty) {
  data_.SetFirmware(2008, 901);
  auto& page = Open<CQuorinConfigPageAnalogOut>();
  ModeOf(&page)->setCurrentIndex(2);
  CQuorinConfigPageAnalogOutSection* analog = page.AnalogSection();
  ASSERT_FALSE(analog->isHidden());
  EXPECT_FALSE(FindControl(analog, 1013)->isHidden());
  EXPECT_FALSE(FindControl(analog, 1014)->isHidden());
  EXPECT_TRUE(page.PidDialog()->isHidden());
  Type(*analog, 1011, "1.5");
  Type(*analog, 2017, "250");
  Type(*analog, 1012, "10");
  Type(*analog, 2018, "70000");
  EXPECT_FALSE(page.OnApply());  // more than the 16-bit field holds
  Type(*analog, 2018, "1000");
  ASSERT_TRUE(page.OnApply());
  const auto output = data_.Bytes(7);
  // The low byte 2 is the mode index chosen above; the high byte 0x32 is stored although the test
  // types nothing for it.
  EXPECT_EQ(U16(output, output_config::kAnalogOutMode), 0x3202);
  EXPECT_EQ(F32(output, output_config::kAnalogOutMinFlow), 1.5f);
  EXPECT_EQ(F32(output, output_config::kAnalogOutMaxFlow), 250.0f);
  EXPECT_EQ(U16(output, output_config::kFreqOutMinHz), 10);
  EXPECT_EQ(U16(output, output_config::kFreqOutMaxHz), 1000);
  Picture(page, "fixed_page_output.png");

  ModeOf(&page)->setCurrentIndex(1);
  EXPECT_TRUE(FindControl(analog, 1014)->isHidden());
  ModeOf(&page)->setCurrentIndex(3);
  EXPECT_TRUE(analog->isHidden());
  EXPECT_FALSE(page.PidDialog()->isHidden());
  EXPECT_EQ(page.PidDialog()->DialogId(), 121);
  ASSERT_TRUE(page.OnApply());
  // Dialog 121 applies without creating section 15, whereas dialog 118 writes a PID record there.
  EXPECT_TRUE(data_.Bytes(15).empty());
}

TEST_F(ConfigPages, OutputPidDialogByFirmware) {
  // The newer dialog starts exactly at 2006.1104: the day before still gives 118, and so does
  // version 0.0.
  for (auto [year, monthDay, dialog] :
       {std::tuple{0, 0, 118}, {2006, 1103, 118}, {2006, 1104, 121}}) {
    data_.SetFirmware(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(monthDay));
    CQuorinConfigPageAnalogOutPid pid(&data_);
    EXPECT_EQ(pid.DialogId(), dialog) << year << "." << monthDay;
  }
}

TEST_F(ConfigPages, OutputOlderPidDialogCreatesItsRecord) {
  auto& page = Open<CQuorinConfigPageAnalogOut>();  // no instrument record: version 0
  ModeOf(&page)->setCurrentIndex(3);
  CQuorinConfigPageAnalogOutPid* pid = page.PidDialog();
  ASSERT_EQ(pid->DialogId(), 118);
  for (auto [id, text] : {std::pair{1011, "2.0"},
                          {2017, "40.0"},
                          {1015, "1.25"},
                          {1016, "0.5"},
                          {1017, "0.1"},
                          {1018, "3"}}) {
    Type(*pid, id, text);
  }
  FindControlAs<QComboBox>(pid, 1019)->setCurrentIndex(1);
  ASSERT_TRUE(page.OnApply());
  const auto list = data_.Bytes(15);
  // The section did not exist before, so applying creates it whole: a record of 36 bytes, which
  // matches 18 words of 16 bits, and 4 closing zero bytes, 40 in all.
  ASSERT_EQ(list.size(), 40u);
  EXPECT_EQ(U16(list, 0), 18);
  EXPECT_EQ(U16(list, 2), 1);
  EXPECT_EQ(U16(list, 4), 1);  // source 1, PID bit and layout cleared
  EXPECT_EQ(F32(list, 8), 1.25f);
  EXPECT_EQ(F32(list, 12), 0.5f);
  // The record does not follow the control numbers: edit 1018 (3) goes to offset 16 and 1017 (0.1)
  // to offset 20, then 2017 (40) comes before 1011 (2).
  EXPECT_EQ(F32(list, 16), 3.0f);
  EXPECT_EQ(F32(list, 20), 0.1f);
  EXPECT_EQ(F32(list, 24), 40.0f);
  EXPECT_EQ(F32(list, 28), 2.0f);
  EXPECT_EQ(U32(list, 36), 0u);
  Type(*pid, 1015, "x");
  EXPECT_FALSE(page.OnApply());
  // The child dialog counts the beep itself, although the refusal comes back through the page's
  // OnApply.
  EXPECT_EQ(pid->Beeps(), 1);
}

TEST_F(ConfigPages, OutputDigitalModesOperandsAndOneTotalizerPulse) {
  {
    auto& old = Open<CQuorinConfigPageAnalogOut>();
    EXPECT_EQ(ModeOf(old.Digital(0))->count(), 9);  // no "Sound Speed between" before 2007.1213
  }
  data_.SetFirmware(2008, 901);
  auto& page = Open<CQuorinConfigPageAnalogOut>();
  CQuorinConfigPageDigitalOutSection* first = page.Digital(0);
  CQuorinConfigPageDigitalOutSection* second = page.Digital(1);
  EXPECT_EQ(ModeOf(first)->count(), 10);
  EXPECT_TRUE(FindControl(first, 2309)->isHidden());  // mode None

  // Modes are picked by their stored code, not by position, because the list has 9 or 10 entries
  // depending on the firmware.
  ModeOf(first)->setCurrentIndex(ModeOf(first)->findData(35));
  ModeOf(second)->setCurrentIndex(ModeOf(second)->findData(21));
  // Code 21 was chosen first so that the refusal can be told from a reset: the combo box must
  // return to 21, its previous mode, and not to None.
  ModeOf(second)->setCurrentIndex(ModeOf(second)->findData(35));
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text,
            "You may configure only one digital output as Totalizer Pulse Output.");
  EXPECT_EQ(ModeOf(second)->currentData().toInt(), 21);
  EXPECT_FALSE(FindControl(second, 2309)->isHidden());
  EXPECT_TRUE(FindControl(second, 2017)->isEnabled());
  EXPECT_EQ(FindControlAs<QLabel>(second, 1027)->text(), "hysterysis:");  // the first row's labels

  ModeOf(second)->setCurrentIndex(ModeOf(second)->findData(25));
  EXPECT_TRUE(FindControl(second, 2017)->isEnabled());
  EXPECT_EQ(FindControlAs<QLabel>(second, 1027)->text(), "and:");
  Type(*second, 1031, "1500");
  Type(*second, 2017, "1400");
  FindControlAs<QCheckBox>(second, 1030)->setChecked(true);
  ASSERT_TRUE(page.OnApply());
  const auto output = data_.Bytes(7);
  EXPECT_EQ(U16(output, output_config::kDigitalOut), 35);
  // Each output takes 12 bytes, so the second begins at +12: the mode word, then the floats of
  // edits 2017 and 1031 at +16 and +20. The check box 1030 adds 0x4000 to mode 25.
  EXPECT_EQ(U16(output, output_config::kDigitalOut + 12), 0x4000 | 25);
  EXPECT_EQ(F32(output, output_config::kDigitalOut + 16), 1400.0f);
  EXPECT_EQ(F32(output, output_config::kDigitalOut + 20), 1500.0f);
}
