// The Basic, Flow and Display pages driven through their controls over a prepared data
// set: what they show, what reaches the sections (compared byte by byte), the number
// rules and messages, and a picture of each page.
#include "plugins/fixed/ui/config_page_basic.h"
#include "plugins/fixed/ui/config_page_display.h"
#include "plugins/fixed/ui/config_page_flow.h"
#include "support/page_test_support.h"

// Runs the Basic, Flow and Display pages against a host data set held in memory, typing into edits
// and choosing combo entries by number. Some choices, such as a unit, reach the sections at once,
// while the rest is taken when the page is applied or left. ExchangeData with a control number
// runs a single control's rule, which lets the number tests try many texts without filling the
// page. Refusals show either as a prompt or as a beep, and the tests tell the two apart.
TEST_F(ConfigPages, BasicOpensBlankAfterAResetAndRefusesToBeLeftEmpty) {
  auto& page = Open<CQuorinConfigPageBasic>();
  for (int id : {2196, 2184, 2192}) EXPECT_EQ(Edit(page, id)->text(), "") << id;
  EXPECT_TRUE(Edit(page, 2196)->isEnabled());  // custom transducer after the reset
  EXPECT_FALSE(page.OnKillActive());
  EXPECT_EQ(page.Beeps(), 1);
  EXPECT_EQ(page.LastFailedControl(), 2196);
  EXPECT_EQ(QApplication::focusWidget(), Edit(page, 2196));
  Picture(page, "fixed_page_basic.png");
}

TEST_F(ConfigPages, BasicUnitsSwitchConvertsTheTypedLengthsAndRelabels) {
  auto& page = Open<CQuorinConfigPageBasic>();
  Type(page, 2196, "2");
  Type(page, 2192, "4863.2");
  Combo(page, 2185)->setCurrentIndex(1);
  // Typed values are converted, not just relabelled: 2 in * 25.4 = 50.800 mm and 4863.2 FPS *
  // 0.3048 = 1482.3 MPS.
  EXPECT_EQ(Edit(page, 2196)->text(), "50.800");
  EXPECT_EQ(Edit(page, 2192)->text(), "1482.3");
  EXPECT_EQ(UnitTexts(page, {"in", "mm", "FPS", "MPS"}), QStringList({"mm", "mm", "MPS"}));
  // The record already holds the new unit and value, although the page has been neither applied
  // nor left.
  const auto setup = data_.Bytes(9);
  EXPECT_EQ(U32(setup, setup_record::kTransducerSpacing), unit_code::kMillimetres);
  // A length is stored as a 32-bit unit code followed by a float at +4, so unit and number must
  // change together.
  EXPECT_NEAR(F32(setup, setup_record::kTransducerSpacing + 4), 50.8f, 1e-3);
  Combo(page, 2185)->setCurrentIndex(0);
  EXPECT_EQ(Edit(page, 2196)->text(), "2.000");
  EXPECT_EQ(UnitTexts(page, {"in", "mm", "FPS", "MPS"}), QStringList({"in", "in", "FPS"}));
}

TEST_F(ConfigPages, BasicCataloguedEntriesShowTheDatabaseInTheCurrentUnits) {
  auto& page = Open<CQuorinConfigPageBasic>();
  Combo(page, 2185)->setCurrentIndex(1);
  // This typed value must vanish: choosing a catalogue entry puts the database's 12.700 in its
  // place.
  Type(page, 2184, "80");
  Combo(page, 2194)->setCurrentIndex(Combo(page, 2194)->findData(1000));
  // Catalogue values are locked against editing, and they are shown in the units chosen above:
  // 25.400 is one inch in millimetres.
  EXPECT_FALSE(Edit(page, 2196)->isEnabled());
  EXPECT_FALSE(Combo(page, 2195)->isEnabled());
  EXPECT_EQ(Edit(page, 2196)->text(), "25.400");
  EXPECT_EQ(Edit(page, 2184)->text(), "12.700");
  EXPECT_EQ(Combo(page, 2195)->currentText(), "V");
  Combo(page, 2194)->setCurrentIndex(Combo(page, 2194)->findData(1));
  EXPECT_TRUE(Edit(page, 2196)->isEnabled());
  // Going back to the custom entry unlocks the edit but keeps the last catalogue value as a
  // starting point.
  EXPECT_EQ(Edit(page, 2196)->text(), "25.400");

  // No fluid chosen yet: the page says so instead of beeping at a disabled edit.
  EXPECT_FALSE(page.OnKillActive());
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "Please select a fluid");

  Combo(page, 2191)->setCurrentIndex(Combo(page, 2191)->findData(1000));
  EXPECT_FALSE(Edit(page, 2192)->isEnabled());
  EXPECT_EQ(Edit(page, 2192)->text(), "1482.3");
  EXPECT_EQ(Edit(page, 2180)->text(), "0.998");
  ASSERT_TRUE(page.OnApply());
  const auto setup = data_.Bytes(9);
  EXPECT_EQ(U16(setup, setup_record::kUnitSystem), 1);
  EXPECT_EQ(U32(setup, setup_record::kTransducerTypeId), 1u);
  EXPECT_EQ(U16(setup, setup_record::kFluidTypeId), 1000);
  // The mounting shown as V is stored as 2 traverses.
  EXPECT_EQ(setup[setup_record::kMountTraverses], 2);
  EXPECT_EQ(U32(setup, setup_record::kTransducerSpacing), unit_code::kMillimetres);
  EXPECT_FLOAT_EQ(F32(setup, setup_record::kTransducerSpacing + 4), 25.4f);
  EXPECT_EQ(U32(setup, setup_record::kFluidSoundSpeed), unit_code::kMetresPerSecond);
  EXPECT_NEAR(F32(setup, setup_record::kFluidSoundSpeed + 4), 1482.3f, 1e-3);
}

TEST_F(ConfigPages, BasicSpecificGravityZeroRule) {
  auto& page = Open<CQuorinConfigPageBasic>();
  for (auto [text, accepted] :
       {std::pair{"0", true}, {".0", false}, {"-0", false}, {" 0.998\t", true}, {"1.5x", false}}) {
    Type(page, 2180, text);
    EXPECT_EQ(page.ExchangeData(DdxDirection::kFromControls, 2180), accepted) << text;
  }
}

TEST_F(ConfigPages, FlowNumberRulesAndTenths) {
  auto& page = Open<CQuorinConfigPageFlow>();
  // One text and its expected outcome. A null message on a refused text means the number was read
  // but is out of range, which gives a beep instead of a prompt.
  struct Case {
    const char* text;
    bool stored;
    std::uint16_t tenths;
    const char* message;  // shown when the text does not read
  };
  for (const Case& c :
       {Case{"0.7", true, 7, nullptr}, Case{"1.4", true, 14, nullptr},
        Case{"2.3", true, 23, nullptr}, Case{"9.7", true, 97, nullptr},
        Case{"100.0", true, 1000, nullptr}, Case{"1.5 ", true, 15, nullptr},
        Case{"100.1", false, 0, nullptr}, Case{"1.5x", false, 0, "Please Enter Damping"},
        Case{"", false, 0, "Please Enter Damping"}}) {
    // Page and prompt serve all the cases, so each one compares against the counts taken just
    // before it.
    const std::size_t asked = prompt_->AskedCount();
    const int beeps = page.Beeps();
    Type(page, 2067, c.text);
    EXPECT_EQ(page.ExchangeData(DdxDirection::kFromControls, 2067), c.stored) << c.text;
    if (c.stored) {
      EXPECT_EQ(U16(data_.Bytes(6), measurement_config::kDamping), c.tenths) << c.text;
    }
    if (c.message) {
      ASSERT_EQ(prompt_->AskedCount(), asked + 1) << c.text;
      EXPECT_EQ(prompt_->Asked().back().text, c.message);
      EXPECT_EQ(prompt_->Asked().back().owner, &page);
    } else if (!c.stored) {
      EXPECT_EQ(page.Beeps(), beeps + 1) << c.text;
    }
  }
  // The time-out is kept in 16 bits: a value the field cannot hold is refused.
  Type(page, 2073, "7000");
  // In tenths 7000 would be 70000, above the 65535 of a 16-bit field; cut to 16 bits it would
  // become 4464.
  EXPECT_FALSE(page.ExchangeData(DdxDirection::kFromControls, 2073));
  Type(page, 2073, "12.3");
  EXPECT_TRUE(page.ExchangeData(DdxDirection::kFromControls, 2073));
  EXPECT_EQ(U16(data_.Bytes(6), measurement_config::kLowSignalTimeout), 123);
}

TEST_F(ConfigPages, FlowCrossChecksAndUnitNames) {
  auto& page = Open<CQuorinConfigPageFlow>();
  // The other edits get a valid 1 so that the page can be refused only by the checks between
  // fields.
  for (int id : {2067, 2068, 2069, 2071, 2073}) Type(page, id, "1");
  Type(page, 2064, "100");
  // Equal limits are refused too, since the maximum must be greater than the minimum.
  Type(page, 2066, "100");
  EXPECT_FALSE(page.OnKillActive());
  EXPECT_EQ(prompt_->Asked().back().text, "Please Enter Min and Max Flow (Max > Min)");

  // Kilograms per minute against a totalizer in gallons.
  Type(page, 2066, "500");
  QComboBox* quantity = Combo(page, 2062);
  quantity->setCurrentIndex(quantity->findText("Kg"));
  ASSERT_GE(quantity->currentIndex(), 0);
  EXPECT_FALSE(page.OnKillActive());
  EXPECT_EQ(prompt_->Asked().back().text,
            "Flow Rate and Totalizer units must be both mass or both volumetric");
  // The failure is pinned on the quantity combo box.
  EXPECT_EQ(page.LastFailedControl(), 2062);

  quantity->setCurrentIndex(quantity->findText("Liters"));
  // The expected name is taken from the unit code in the record, which the choice of Liters has
  // already updated, so the test need not spell it out.
  const QString flowName = QString::fromStdString(
      UnitName(AccessSection<CUserDataSection>(&data_, SectionAccess::kExisting)
                   .U32(setup_record::kFlowUnit)));
  EXPECT_EQ(UnitTexts(page, {flowName}).size(), 3) << flowName.toStdString();  // every "!f" at once
  ASSERT_TRUE(page.OnKillActive());
  const auto config = data_.Bytes(6);
  EXPECT_EQ(F32(config, measurement_config::kMinFlow), 100.0f);
  EXPECT_EQ(F32(config, measurement_config::kMaxFlow), 500.0f);
  // The name is read up to its zero byte, so this also requires the stored text to be terminated.
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(config.data() + measurement_config::kFlowUnitName)),
      flowName.toStdString());
  Picture(page, "fixed_page_flow.png");
}

TEST_F(ConfigPages, DisplayDwellAndItems) {
  // The zero has to be in the section before the page is opened, because opening is when the edit
  // is filled.
  AccessSection<CSysOutputSection>(&data_, SectionAccess::kCreate)
      .SetU16(output_config::kDisplayDwellTime, 0);
  auto& page = Open<CQuorinConfigPageDisplay>();
  // A stored dwell time of 0 is shown as 5.
  EXPECT_EQ(Edit(page, 2016)->text(), "5");
  FindControlAs<QCheckBox>(&page, 1022)->setChecked(false);
  FindControlAs<QCheckBox>(&page, 1026)->setChecked(true);
  Type(page, 2016, "31");
  EXPECT_FALSE(page.OnKillActive());
  // 31 reads as a number but exceeds the limit of 30, hence a beep; x does not read at all and
  // gets the message.
  EXPECT_EQ(page.Beeps(), 1);
  Type(page, 2016, "x");
  EXPECT_FALSE(page.OnKillActive());
  EXPECT_EQ(prompt_->Asked().back().text, "Please Enter Display Dwell Time");
  Type(page, 2016, "30");
  ASSERT_TRUE(page.OnKillActive());
  const auto output = data_.Bytes(7);
  // With box 1022 cleared and 1026 ticked, bit 4 is the only flag left.
  EXPECT_EQ(U16(output, output_config::kDisplayFlags), 0x10);
  EXPECT_EQ(U16(output, output_config::kDisplayDwellTime), 30);
  Picture(page, "fixed_page_display.png");
}
