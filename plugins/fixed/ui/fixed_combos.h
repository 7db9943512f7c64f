// Combo boxes of the fixed-transducer pages: filled from the property database, a unit
// code bound to one combo per unit component, and a field bound to the selected position.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/fixed/filter_presets.h"
#include "plugins/fixed/property_database.h"
#include "toolkit/ui/zm_win_data_exchange.h"

class QComboBox;

// Appends the entries (text, item data) and selects the first.
void FillChoiceCombo(QComboBox* combo, const std::vector<PropertyChoice>& choices);
void FillTransducerCombo(QComboBox* combo, const CPropertyDatabase& database, bool fixed = true);
void FillMountCombo(QComboBox* combo, bool withInline = true);
void FillFluidCombo(QComboBox* combo, const CPropertyDatabase& database);

// Loading selects the stored position; saving stores the selected one, -1 when none.
void ComboSelExchange(QComboBox* combo, std::int32_t& field, DdxDirection direction);
void ComboSelExchange(QComboBox* combo, std::uint16_t& field, DdxDirection direction);

// Binds a unit code to combo0 and combo1 (null where the kind has no such component).
// Loading fills an empty combo with the component's names (item data = table row; "E-2"
// first) and selects the code's rows. Saving stores the selected rows; without a selection
// it shows "Please select units" and fails with the field unchanged.
bool UnitComboExchange(std::uint32_t& code, QComboBox* combo0, QComboBox* combo1,
                       DdxDirection direction);

// LoadFilterPresets for a page's handler: a failure is shown (its text, OK) and the list
// stays as it was; false then.
bool LoadFilterPresetsOrReport(std::vector<FilterPreset>& presets,
                               const std::filesystem::path& file = {});
