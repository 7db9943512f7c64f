// CQuorinConfigPageBasic: units, transducer, pipe and fluid (section 9). A catalogued
// transducer or fluid shows the database's values; the custom entries are typed in. The
// lengths and the sound speed are kept under the unit code of the units last shown.
#pragma once

#include "plugins/fixed/ui/fixed_page.h"

class CPropertyDatabase;

class CQuorinConfigPageBasic : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 103;

  CQuorinConfigPageBasic(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(bool save, int control) override;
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
// Converts the three unit values shown in their edits to the current unit system, storing
// each number under the new code, and shows them converted.
void ConvertShownUnitValues(CFixedPage& page, SectionView& setup);
