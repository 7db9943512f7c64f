// CZmSpinHelper: numeric edit boxes stepped by the up-down control (CUpDownCtrl) that
// follows each of them in the dialog. Each registered edit has its range, step and number
// of decimals, or hands every step to OnCustomSpin.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "toolkit/ui/up_down_ctrl.h"

class CZmSpinHelper {
 public:
  struct SpinEntry {
    bool custom = false;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    int precision = 0;  // digits after the decimal point
    QPointer<QWidget> edit;
    QPointer<CUpDownCtrl> spin;
  };

  // The dialog may be given later, once it exists (SetDialog).
  explicit CZmSpinHelper(QWidget* dialog = nullptr);
  virtual ~CZmSpinHelper();
  CZmSpinHelper(const CZmSpinHelper&) = delete;
  CZmSpinHelper& operator=(const CZmSpinHelper&) = delete;

  void SetDialog(QWidget* dialog);

  // Registering: the edit is the dialog's control with the id, the spin the up-down
  // control that follows the edit among its siblings. A second registration of the same
  // id replaces the first.
  void AddSpinInt(int editId, int minimum, int maximum, int step);
  void AddSpin(int editId, double minimum, double maximum, double step, int precision);
  void AddCustomSpin(int editId);

  // Show, hide, enable or disable the spin of a registered edit; other ids are ignored.
  void ShowSpin(int editId, bool show);
  void EnableSpin(int editId, bool enable);

  const SpinEntry* Entry(int editId) const;

  // One step request from `spin` with the up-down control's delta (negative for the up
  // arrow). False when it was not handled: no dialog, or no entry for the edit before it.
  // Steps the edit's value by -delta × step from its number, or from the minimum when the
  // edit holds none; clamps to [minimum, maximum] when the minimum is below the maximum;
  // writes it with the entry's decimals.
  bool OnDeltaPos(CUpDownCtrl* spin, int delta);

  // Who receives the custom steps when OnCustomSpin is not overridden.
  void SetCustomSpinHandler(std::function<void(int editId, double value, int steps)> handler);

 protected:
  // A step of a custom entry: the edit's value (or the minimum, 0, when it holds no
  // number) and the step count, +1 for one click on the up arrow.
  virtual void OnCustomSpin(int editId, double value, int steps);

 private:
  void Register(int editId, SpinEntry entry);

  QPointer<QWidget> dialog_;
  std::map<int, SpinEntry> entries_;
  std::function<void(int, double, int)> customHandler_;
  QObject connections_;  // ends the spin connections with the helper
};
