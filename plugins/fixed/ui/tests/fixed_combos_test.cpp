// The pages' combo helpers: unit codes on two combos, positions, database lists, and a
// broken preset file reported by the handler instead of escaping it.
#include <QComboBox>
#include <filesystem>
#include <fstream>

#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/ui/fixed_combos.h"
#include "support/sheet_test_support.h"
#include "toolkit/scripted_prompt.h"

namespace {

// Each test runs with a scripted prompt in place of real message boxes and with a fixed answer to
// the mass unit question. A test reads what the user would have seen from prompt_, and the
// destructor puts the earlier mass switch back for the tests that follow.
class FixedCombos : public testing::Test {
 protected:
  FixedCombos() : promptScope_(prompt_) {
    InstallFixedStrings();
    previous_ = SetMassUnitSwitch([] { return false; });
  }
  ~FixedCombos() override { SetMassUnitSwitch(previous_); }

  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  // Declared after prompt_ because members are initialised in declaration order and the scope is
  // built from that pointer.
  PromptServiceScope promptScope_;
  MassUnitSwitch previous_;
};

// Texts in row order, so a comparison with an expected list also pins the order the user sees.
QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

}  // namespace

TEST_F(FixedCombos, UnitCodeOnTwoCombos) {
  QComboBox volume, multiplier;
  std::uint32_t code = 0x20000000;  // nothing chosen: shows Gallons E1
  ASSERT_TRUE(UnitComboExchange(code, &volume, &multiplier, DdxDirection::kToControls));
  EXPECT_EQ(Items(volume), QStringList({"Gallons", "Liters", "mliters"}));
  EXPECT_EQ(Items(multiplier),
            QStringList({"E-2", "E-1", "E0", "E1", "E2", "E3", "E4", "E5", "E6"}));
  // The row shown first is not data 0: E-2 sits at index 0 and carries 8.
  EXPECT_EQ(multiplier.itemData(0).toInt(), 8);  // data keep the table rows
  EXPECT_EQ(volume.currentText(), "Gallons");
  EXPECT_EQ(multiplier.currentText(), "E1");
  EXPECT_EQ(code, 0x20000000u);  // loading leaves the stored code

  // Liters with E-2. The index of the multiplier is 0, but its data 8 goes into the code, and the
  // 0x20000000 the code started with is still set afterwards.
  volume.setCurrentIndex(1);
  multiplier.setCurrentIndex(0);
  ASSERT_TRUE(UnitComboExchange(code, &volume, &multiplier, DdxDirection::kFromControls));
  EXPECT_EQ(code, 0x20000902u);
  EXPECT_EQ(UnitName(code), "Ltr {2}");

  // With one of the two combos unselected the exchange fails, leaves the code as it was and asks
  // once. The count of one also shows that the two earlier exchanges were silent.
  multiplier.setCurrentIndex(-1);
  EXPECT_FALSE(UnitComboExchange(code, &volume, &multiplier, DdxDirection::kFromControls));
  EXPECT_EQ(code, 0x20000902u);
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "Please select units");
}

TEST_F(FixedCombos, PositionsAndDatabaseLists) {
  QComboBox combo;
  FillMountCombo(&combo);
  EXPECT_EQ(Items(combo), QStringList({"I", "Z", "V", "W"}));
  // Item data is not the row number here either: W is in row 3 and carries 4.
  EXPECT_EQ(combo.itemData(3).toInt(), 4);
  std::int32_t position = 2;
  ComboSelExchange(&combo, position, DdxDirection::kToControls);
  EXPECT_EQ(combo.currentText(), "V");
  // An empty selection is written back as -1, so the old position 2 does not survive.
  combo.setCurrentIndex(-1);
  ComboSelExchange(&combo, position, DdxDirection::kFromControls);
  EXPECT_EQ(position, -1);
  // The 16-bit form of the exchange. 9 lies past the four rows, so the combo stays without a
  // selection.
  std::uint16_t narrow = 9;
  ComboSelExchange(&combo, narrow, DdxDirection::kToControls);
  EXPECT_EQ(combo.currentIndex(), -1);

  CPropertyDatabase database(std::filesystem::path(QUORIN_TEST_BIN_DIR) / kPropertyDatabaseFile);
  database.EnsureLoaded();
  QComboBox transducers, fluids;
  FillTransducerCombo(&transducers, database);
  FillFluidCombo(&fluids, database);
  EXPECT_EQ(Items(transducers), QStringList({"Custom"}));
  EXPECT_EQ(transducers.currentData().toInt(), 1);
  EXPECT_EQ(fluids.currentIndex(), 0);
  EXPECT_EQ(fluids.itemText(fluids.count() - 1), "Other");
}

TEST_F(FixedCombos, BrokenPresetFileIsShownAndChangesNothing) {
  const auto file = std::filesystem::path(testing::TempDir()) / "broken_presets.xml";
  std::ofstream(file) << "<QuorinDefaults><FilterDefaults><p><name>x</name>";
  // One recognisable entry, so that a loader which cleared or partly filled the list before
  // failing would be noticed.
  std::vector<FilterPreset> presets(1);
  presets[0].Name = "kept";
  EXPECT_FALSE(LoadFilterPresetsOrReport(presets, file));
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].Name, "kept");
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_NE(prompt_->Asked()[0].text.find("broken_presets.xml(1)"), std::string::npos)
      << prompt_->Asked()[0].text;
  EXPECT_EQ(prompt_->Asked()[0].caption, "QuorinLink");
}
