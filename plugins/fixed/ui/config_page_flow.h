// CQuorinConfigPageFlow: flow-rate and totalizer units, flow range and the conditioning
// of the flow output (sections 9 and 6). Saved when the page is left.
#pragma once

#include "plugins/fixed/ui/fixed_page.h"

class CQuorinConfigPageFlow : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 101;

  CQuorinConfigPageFlow(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;

  // A unit combo changed: the flow unit and both unit names are stored, the labels follow.
  void OnUnitComboChange();
};
