/*
 * Fills the fixed-transducer combo boxes and moves their selections to and from stored fields.
 * ComboSelExchange stores the selected position, so the order of the items matters to it;
 * UnitComboExchange stores the item data, so it does not. A combo must be filled before a position
 * is loaded into it, since a position past its count selects nothing; UnitComboExchange fills its
 * own empty combos when loading.
 */
#include "plugins/fixed/ui/fixed_combos.h"

#include <QComboBox>

#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/fixed_strings.h"

void FillChoiceCombo(QComboBox* combo, const std::vector<PropertyChoice>& choices) {
  for (const auto& [text, id] : choices) combo->addItem(QString::fromStdString(text), id);
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

void FillTransducerCombo(QComboBox* combo, const CPropertyDatabase& database, bool fixed) {
  FillChoiceCombo(combo, fixed ? database.FixedTransducerChoices() : database.TransducerChoices());
}

// Unlike FillChoiceCombo it sets no selection: Qt selects the first item added to an empty combo
// and otherwise keeps the current one.
void FillMountCombo(QComboBox* combo, bool withInline) {
  for (const auto& [text, id] : CPropertyDatabase::MountChoices(withInline)) {
    combo->addItem(QString::fromStdString(text), id);
  }
}

void FillFluidCombo(QComboBox* combo, const CPropertyDatabase& database) {
  FillChoiceCombo(combo, database.FluidChoices());
}

void ComboSelExchange(QComboBox* combo, std::int32_t& field, DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  if (save) {
    field = combo->currentIndex();
  } else {
    combo->setCurrentIndex(field >= 0 && field < combo->count() ? field : -1);
  }
}

// An empty selection survives the narrowing: -1 is stored as 65535, which on loading lies past the
// combo's count and selects nothing again.
void ComboSelExchange(QComboBox* combo, std::uint16_t& field, DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  std::int32_t value = field;
  ComboSelExchange(combo, value, direction);
  if (save) field = static_cast<std::uint16_t>(value);
}

bool UnitComboExchange(std::uint32_t& code, QComboBox* combo0, QComboBox* combo1,
                       DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  std::uint32_t filled = UnitCode(code);
  QComboBox* combos[2] = {combo0, combo1};
  for (int i = 0; i < ComponentCount(filled) && i < 2; ++i) {
    QComboBox* combo = combos[i];
    if (!combo) continue;
    if (!save) {
      if (combo->count() == 0) {
        const std::vector<std::string> names = ComponentNames(filled, i);
        for (std::size_t row = 0; row < names.size(); ++row) {
          const QString text = QString::fromStdString(names[row]);
          // This item's position differs from its table row: from row 3 it would go to position 0
          // with data 3. Selecting and saving therefore go through the data.
          if (names[row] == "E-2") {
            combo->insertItem(0, text, static_cast<int>(row));
          } else {
            combo->addItem(text, static_cast<int>(row));
          }
        }
      }
      combo->setCurrentIndex(combo->findData(ComponentIndex(filled, i)));
      continue;
    }
    if (combo->currentIndex() < 0) {
      ShowMessage(fixed_text::kSelectUnits, MB_OK);
      return false;
    }
    filled = SetComponentIndex(filled, i, combo->currentData().toInt());
  }
  // Written only after the loop, so a missing second selection does not leave half a unit stored.
  if (save) code = filled;
  return true;
}

bool LoadFilterPresetsOrReport(std::vector<FilterPreset>& presets,
                               const std::filesystem::path& file) {
  try {
    LoadFilterPresets(presets, file);
    return true;
  } catch (const std::exception& error) {
    ShowTextMessage(FixedExceptionText(error), MB_OK);
    return false;
  }
}
