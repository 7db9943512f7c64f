// CQuorinConfigPageBasic: units, transducer, pipe and fluid (section 9). A catalogued
// transducer or fluid shows the database's values; the custom entries are typed in. The
// lengths and the sound speed are kept under the unit code of the units last shown.
#pragma once

#include "plugins/fixed/ui/fixed_page.h"

class CPropertyDatabase;

// The controls of the set-up record that the Basic page and the set-up wizard share.
namespace setup_controls {
inline constexpr int kTransducer = 2194;
inline constexpr int kMount = 2195;
inline constexpr int kSpacing = 2196;
inline constexpr int kDiameter = 2184;
inline constexpr int kFluid = 2191;
inline constexpr int kSoundSpeed = 2192;
inline constexpr int kViscosity = 2178;
inline constexpr int kGravity = 2180;
}  // namespace setup_controls

class CQuorinConfigPageBasic : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 103;

  CQuorinConfigPageBasic(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;

  void OnTransducerChange();
  void OnFluidChange();
  void OnUnitsChange();

 private:
  CPropertyDatabase& database_;
};

// The transducer and fluid rows the Basic page and the set-up wizard share: enable the
// typed-in controls for the custom entry, show a catalogued one's values in the current
// units. Both save the combo first.
void ShowTransducerChoice(CFixedPage& page, CPropertyDatabase& database, SectionView& setup);
void ShowFluidChoice(CFixedPage& page, CPropertyDatabase& database, SectionView& setup);
// The transducer rows (type, mount, spacing, inside diameter) and the fluid rows (type,
// sound speed, viscosity, specific gravity) of section 9, for one control or all.
bool ExchangeTransducerRows(CFixedPage& page, SectionView& setup, int control,
                            DdxDirection direction);
bool ExchangeFluidRows(CFixedPage& page, SectionView& setup, int control, DdxDirection direction);
// Converts the three unit values shown in their edits to the current unit system, storing
// each number under the new code, and shows them converted.
void ConvertShownUnitValues(CFixedPage& page, SectionView& setup);
