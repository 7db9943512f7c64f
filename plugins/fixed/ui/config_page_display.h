// CQuorinConfigPageDisplay: what the instrument's display shows and for how long
// (section 7). Saved when the page is left.
#pragma once

#include "plugins/fixed/ui/fixed_page.h"

class CQuorinConfigPageDisplay : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 106;

  CQuorinConfigPageDisplay(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
};
