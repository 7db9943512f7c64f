// The Advanced and Filter pages through their controls: firmware gates, the transmit
// divider codes, the ports, the manual overrides that follow their check boxes, the
// averaging-time steps, and the filter presets written into the edits.
#include <QPushButton>

#include "plugins/fixed/ui/config_page_advanced.h"
#include "plugins/fixed/ui/config_page_filter.h"
#include "plugins/fixed/ui/fixed_page.h"
#include "support/page_test_support.h"

namespace {

// Covers the Advanced and Filter pages by placing words in host sections, opening the page, typing
// into numbered edits and reading the words back after OnApply. A refused value is checked through
// LastFailedControl, a beep or a prompt, depending on the control. The preset tests write small
// XML files and give the page a chooser callback, so no dialog has to be answered. The helpers
// here are shared by the tests below.
QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

void Check(QWidget& page, int id, bool on) { FindControlAs<QCheckBox>(&page, id)->setChecked(on); }

// Wraps the given presets in the expected root elements without checking them, so a test can pass
// in an unclosed tag to get a broken file. The process id in the name keeps test processes running
// side by side from overwriting each other's file.
std::filesystem::path PresetFile(const std::string& name, const std::string& presets) {
  const std::filesystem::path file =
      std::filesystem::path(testing::TempDir()) / (std::to_string(::getpid()) + "_" + name);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is returned.
  std::ofstream(file) << "<QuorinDefaults><FilterDefaults>" << presets
                      << "</FilterDefaults></QuorinDefaults>";
  return file;
}

// Fills every field with the same number, except that the damping gets an extra .5. Value 2
// therefore shows as 2.5 in the damping edit and 2 elsewhere, which would expose a swapped damping
// field.
std::string Preset(const char* name, int value) {
  const std::string v = std::to_string(value);
  return std::string("<p><name>") + name + "</name><timeDomain>" + v + "</timeDomain><badData>" +
         v + "</badData><preFilter>" + v + "</preFilter><damping>" + v +
         ".5</damping><sensitivity>" + v + "</sensitivity><hysterysis>" + v +
         "</hysterysis><minHysterysis>" + v + "</minHysterysis></p>";
}

}  // namespace

TEST(StepTable, AveragingTimeSteps) {
  // A value between two steps goes to the nearest step in the asked direction: 30 goes up to 100
  // or down to 25. At the ends it stays within the table, so 0 stays 0 and 9000 comes back to
  // 5000.
  for (auto [from, steps, to] : {std::tuple{30.0, 1, 100.0},
                                 {30.0, -1, 25.0},
                                 {2500.0, 1, 5000.0},
                                 {2500.0, -1, 2000.0},
                                 {0.0, -1, 0.0},
                                 {9000.0, 1, 5000.0}}) {
    EXPECT_EQ(StepTableValue(from, steps), to) << from << " " << steps;
  }
}

TEST_F(ConfigPages, AdvancedSingleDividerUpTo20080900) {
  data_.SetFirmware(2008, 900);
  SectionView aux = AccessSection<CSysAuxCfgSection>(&data_, SectionAccess::kCreate);
  aux.SetU16(aux_config::kManualFlags, 4);
  // Only the low byte counts for this firmware: 0x0307 is shown as 7.
  aux.SetU16(aux_config::kTxDivide, 0x0307);
  auto& page = Open<CQuorinConfigPageAdvanced>();
  EXPECT_EQ(Edit(page, 1023)->text(), "7");
  EXPECT_FALSE(Edit(page, 1027)->isVisible());
  // A divider the instrument field cannot hold is refused, never cut to 8 bits.
  Type(page, 1023, "300");
  // Keeping just the low 8 bits of 300 would quietly store 44.
  EXPECT_FALSE(page.OnApply());
  EXPECT_EQ(page.LastFailedControl(), 1023);
  Type(page, 1023, "12");
  ASSERT_TRUE(page.OnApply());
  // The whole word is rewritten, so the 3 that stood in the high byte is gone.
  EXPECT_EQ(U16(data_.Bytes(4), aux_config::kTxDivide), 12);
  Picture(page, "fixed_page_advanced.png");
}

TEST_F(ConfigPages, AdvancedQuarterStepDividersAfter20080900) {
  data_.SetFirmware(2008, 901);
  SectionView aux = AccessSection<CSysAuxCfgSection>(&data_, SectionAccess::kCreate);
  aux.SetU16(aux_config::kManualFlags, 4);
  aux.SetU16(aux_config::kTxDivide, 0x0005);
  auto& page = Open<CQuorinConfigPageAdvanced>();
  // The low byte belongs to edit 1023 and the high byte to 1027. Code 5 reads as 5 / 4 + 0.75 =
  // 2.00, and code 0 in the high byte is shown as 2.00 too.
  EXPECT_EQ(Edit(page, 1023)->text(), "2.00");
  EXPECT_EQ(Edit(page, 1027)->text(), "2.00");
  Type(page, 1023, "20");
  Type(page, 1027, "1.25");
  ASSERT_TRUE(page.OnApply());
  // The codes are (20 - 0.75) * 4 = 77 = 0x4D in the low byte and (1.25 - 0.75) * 4 = 2 in the
  // high byte.
  EXPECT_EQ(U16(data_.Bytes(4), aux_config::kTxDivide), 0x024D);
  Type(page, 1027, "20.25");
  EXPECT_FALSE(page.OnApply());
}

TEST_F(ConfigPages, AdvancedManualOverridesFollowTheirCheckBoxes) {
  auto& page = Open<CQuorinConfigPageAdvanced>();
  EXPECT_FALSE(Edit(page, 1032)->isEnabled());
  // A click is used because it also emits clicked, which setChecked does not.
  FindControlAs<QCheckBox>(&page, 1014)->click();
  EXPECT_TRUE(Edit(page, 1032)->isEnabled());
  // The flag bit is in section 4 straight after the click, before any OnApply.
  EXPECT_EQ(U16(data_.Bytes(4), aux_config::kManualFlags) & 1, 1);
  for (auto [text, accepted] : {std::pair{"39", false}, {"1000", true}}) {
    Type(page, 1032, text);
    EXPECT_EQ(page.OnApply(), accepted) << text;
  }
  EXPECT_EQ(U16(data_.Bytes(4), aux_config::kManualRxDelay), 1000);
  Check(page, 1015, true);
  Type(page, 1017, "16");
  // The ticked box brings its edit under the range check, and 16 is refused there.
  EXPECT_FALSE(page.OnApply());
  // Switched off again, the edit is neither checked nor stored.
  Check(page, 1015, false);
  ASSERT_TRUE(page.OnApply());
  EXPECT_FALSE(Edit(page, 1017)->isEnabled());
  // Bit 0 of the first override remains and the second one's bit is gone, although the refused 16
  // was never corrected.
  EXPECT_EQ(U16(data_.Bytes(4), aux_config::kManualFlags), 1);
}

TEST_F(ConfigPages, AdvancedPortsBufferAndLists) {
  SectionView ports = AccessSection<CSysAuxParamSection>(&data_, SectionAccess::kCreate);
  ports.SetU16(port_config::kPortAConfig, 0x5005);  // kept bits 12-15, no baud code, address 5
  ports.SetU16(port_config::kPortATurnaround, 0x1207);
  ports.SetU16(port_config::kPortBTurnaround, 0x0033);
  AccessSection<CSysConfigSection>(&data_, SectionAccess::kCreate)
      .SetU16(measurement_config::kHistoricalDataType, 8);
  data_.SetFirmware(2008, 523);
  auto& page = Open<CQuorinConfigPageAdvanced>();
  EXPECT_EQ(Combo(page, 1037)->currentText(), "19200");
  // The edit shows the low byte of the turnaround word: 0x1207 gives 7, and 0x0033 gives 51 for
  // the other port.
  EXPECT_EQ(Edit(page, 1036)->text(), "7");  // the stored delay, not a fixed 0 ms
  EXPECT_EQ(Edit(page, 1040)->text(), "51");
  EXPECT_EQ(Items(Combo(page, 1006)),
            QStringList({"DeltaT", "Flow Rate", "Sound Speed", "Signal Strength"}));
  // The stored type 8 has no entry in the short list of this firmware, so nothing is selected.
  EXPECT_EQ(Combo(page, 1006)->currentIndex(), -1);
  EXPECT_EQ(Items(Combo(page, 1022)),
            QStringList({"Disabled", "0 sec", "1 sec", "2 secs", "3 secs"}));

  Type(page, 2052, "1501");
  EXPECT_FALSE(page.OnApply());
  EXPECT_EQ(page.Beeps(), 1);
  FindControlAs<QPushButton>(&page, 1021)->click();
  // The button writes its default over the refused 1501, which clears the way for the next check.
  EXPECT_EQ(Edit(page, 2052)->text(), "1000");
  Type(page, 1035, "x");
  EXPECT_FALSE(page.OnApply());
  EXPECT_EQ(prompt_->Asked().back().text, "Please Enter Address");
  Type(page, 1035, "5");
  ASSERT_TRUE(page.OnApply());
  const auto bytes = data_.Bytes(5);
  // The top digit 5 is kept, the 2 is the code stored for the 19200 shown, and the low byte is the
  // typed address 5.
  EXPECT_EQ(U16(bytes, port_config::kPortAConfig), 0x5205);
  // The high byte 0x12, which the page does not show, survives the save.
  EXPECT_EQ(U16(bytes, port_config::kPortATurnaround), 0x1207);
  EXPECT_EQ(U16(bytes, port_config::kPortBTurnaround), 0x0033);
  // Saving with no selection replaces the unlisted type 8 by 0.
  EXPECT_EQ(U16(data_.Bytes(6), measurement_config::kHistoricalDataType), 0);

  data_.SetFirmware(2008, 524);
  // The option flag and the firmware both change before the page is opened; the longer list is
  // checked for the two together.
  data_.optionFlag = 1;
  auto& later = Open<CQuorinConfigPageAdvanced>();
  EXPECT_EQ(Items(Combo(later, 1006)),
            QStringList({"DeltaT", "Flow Rate", "Flow Rate Pref", "Sound Speed", "Signal Strength",
                         "Raw DeltaT", "DeltaT (All)", "Travel Time"}));
}

TEST_F(ConfigPages, FilterRangesTenthsAndSensitivity) {
  auto& page = Open<CQuorinConfigPageFilter>();
  // Reading the text as a Qt property works without knowing which widget class stands behind the
  // number.
  EXPECT_EQ(FindControl(&page, 21024)->property("text").toString().left(29),
            "Main adaptive smoothing filte");
  const std::pair<int, const char*> values[] = {{2068, "250"},   {1033, "100.0"}, {2056, "20"},
                                                {2061, "32000"}, {2057, "10"},    {2051, "1000"},
                                                {2059, "10"},    {1036, "0.7"}};
  for (auto [id, text] : values) Type(page, id, text);
  ASSERT_TRUE(page.OnApply());
  const auto config = data_.Bytes(6);
  EXPECT_EQ(U16(config, measurement_config::kPrefilterAverageTime), 250);
  // Damping and the output filter time are kept in tenths, so 100.0 is stored as 1000 and 0.7 as
  // 7; the other edits store the number as typed.
  EXPECT_EQ(U16(config, measurement_config::kDamping), 1000);
  EXPECT_EQ(U16(config, measurement_config::kFilterHysteresis), 20);
  EXPECT_EQ(U16(config, measurement_config::kFilterMinHysteresis), 32000);
  EXPECT_EQ(U16(config, measurement_config::kFilterSensitivity), 10);
  EXPECT_EQ(U16(config, measurement_config::kTimeDomainFilter), 1000);
  EXPECT_EQ(U16(config, measurement_config::kBadDataRejection), 10);
  EXPECT_EQ(U16(data_.Bytes(7), output_config::kOutputFilterTime), 7);
  // For 2056 and 2051 these values lie one above those just accepted, which fixes their upper
  // limits at 20 and 1000.
  for (auto [id, text] : {std::pair{1036, "60.1"}, {2056, "21"}, {2051, "1001"}}) {
    Type(page, id, text);
    EXPECT_FALSE(page.OnApply()) << id;
    EXPECT_EQ(page.LastFailedControl(), id);
    // A valid 0 goes back in, or the next round would fail on this control instead of its own.
    Type(page, id, "0");
  }
  Type(page, 2057, "0");
  // Edits 2056 and 2061 follow 2057 while it is being typed: 0 disables them and 3 enables them
  // again, with no OnApply in between.
  EXPECT_FALSE(Edit(page, 2056)->isEnabled());
  EXPECT_FALSE(Edit(page, 2061)->isEnabled());
  Type(page, 2057, "3");
  EXPECT_TRUE(Edit(page, 2056)->isEnabled());
  Picture(page, "fixed_page_filter.png");
}

TEST_F(ConfigPages, FilterFactoryDefaults) {
  auto& page = Open<CQuorinConfigPageFilter>();
  const int edits[] = {2051, 2059, 2068, 1033, 2057, 2056, 2061};
  auto shown = [&] {
    QStringList texts;
    for (int id : edits) texts << Edit(page, id)->text();
    return texts;
  };
  page.SetPresetFile(PresetFile("presets_none.xml", ""));
  page.OnFactoryDefaults();
  // A file without presets falls back to built-in values, and no chooser has been set at this
  // point.
  EXPECT_EQ(shown(), QStringList({"0", "0", "25", "5.0", "5", "3", "100"}));

  page.SetPresetFile(PresetFile("presets_two.xml", Preset("First", 1) + Preset("Second", 2)));
  std::vector<std::string> offered;
  page.SetPresetChooser([&](const std::vector<FilterPreset>& presets) {
    for (const FilterPreset& p : presets) offered.push_back(p.Name);
    // A result of -1 means nothing was chosen, and the edits keep their values.
    return -1;
  });
  page.OnFactoryDefaults();
  EXPECT_EQ(offered, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(shown(), QStringList({"0", "0", "25", "5.0", "5", "3", "100"}));
  // The chooser returns an index counted from 0, so 1 picks the preset named Second.
  page.SetPresetChooser([](const std::vector<FilterPreset>&) { return 1; });
  page.OnFactoryDefaults();
  EXPECT_EQ(shown(), QStringList({"2", "2", "2", "2.5", "2", "2", "2"}));

  // A broken file is reported and changes nothing.
  page.SetPresetFile(PresetFile("presets_broken.xml", "<p><name>x</name>"));
  page.OnFactoryDefaults();
  EXPECT_EQ(shown(), QStringList({"2", "2", "2", "2.5", "2", "2", "2"}));
  // One message in the whole test: neither the empty list nor the cancelled choice reported
  // anything.
  EXPECT_EQ(prompt_->AskedCount(), 1u);
}
