// One page of the fixed-transducer configuration sheet. The sheet creates a page the first
// time it is shown, asks it before it is left (it may refuse), applies every created page
// when the operator presses OK, and refreshes the created pages after a file was loaded.
#pragma once

#include <QString>
#include <QWidget>

#include "config/quorin_hmi_plugin.h"
#include "toolkit/ui/zm_win_data_exchange.h"

class CConfigPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAllControls = -1;

  CConfigPage(IQuorinHmiData* dataSet, QWidget* parent) : QWidget(parent), data_(dataSet) {}

  // Moves values between the controls and the sections (kFromControls: controls to sections) for
  // one control or all; false when a value does not pass (the page shows why).
  virtual bool ExchangeData(DdxDirection direction, int control) {
    (void)direction;
    (void)control;
    return true;
  }
  // Fills lists and sets up controls before the first exchange.
  virtual void InitControls() {}

  // Once, after the page was created: InitControls, then the sections into the controls.
  void InitPage() {
    InitControls();
    ExchangeData(DdxDirection::kToControls, kAllControls);
  }

  // The page becomes the current one.
  virtual void OnSetActive() {}
  // The page is about to be left; false keeps it current.
  virtual bool OnKillActive() { return ExchangeData(DdxDirection::kFromControls, kAllControls); }
  // OK was pressed; false shows the page and keeps the sheet open.
  virtual bool OnApply() { return true; }
  // The sections were replaced (a loaded file): reread whatever the page keeps of its own
  // besides the controls, then show the sections again.
  virtual void RefreshWorkingCopies() {}
  void RefreshFromData() {
    RefreshWorkingCopies();
    ExchangeData(DdxDirection::kToControls, kAllControls);
    OnSetActive();
  }

 protected:
  IQuorinHmiData* Data() const { return data_; }

 private:
  IQuorinHmiData* data_;
};
