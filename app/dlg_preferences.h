// The "Program Options" dialog (history buffer size, expert menu, program data sharing),
// which takes effect at the next start, and the "Advanced Program Options" dialog
// (filtered PID data, programmable setpoint, grams), which OK with Shift and Ctrl held
// opens from it.
#pragma once

#include <QDialog>
#include <functional>

#include "toolkit/sys_settings.h"
#include "toolkit/ui/zm_win_data_exchange.h"

// The keyboard modifiers held at this moment; the dialogs ask it when OK is pressed.
using KeyModifiersQuery = std::function<Qt::KeyboardModifiers()>;

class CDlgPreferences : public QDialog, public CZmWinDataExchange {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 218;
  enum ControlId : int {
    kHistDataBufSize = 2323,
    kExpertModeMenu = 2324,
    kEnableIpcServer = 2327,
  };
  static constexpr int kMinHistDataBufSize = 1000;
  static constexpr int kMaxHistDataBufSize = 50000;

  // Works on a copy of the settings loaded from the registry now, so the running program
  // keeps the values it started with. `modifiers` defaults to the keyboard's state.
  explicit CDlgPreferences(QWidget* parent = nullptr, KeyModifiersQuery modifiers = {});

  const CSysSettings& Settings() const { return settings_; }

  // OK: with Shift and Ctrl held opens the advanced dialog and stays open; otherwise a
  // buffer size that is no number from 1000 to 50000 beeps, takes the focus and keeps the
  // dialog open; else the changed values are saved and the dialog closes (a failed save
  // is said and keeps it open).
  void accept() override;

 private:
  CSysSettings settings_;
  KeyModifiersQuery modifiers_;
};

class CDlgPreferencesHiddenRYK : public QDialog, public CZmWinDataExchange {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 2404;
  enum ControlId : int {
    kProgSetpoint = 21101,
    kEnableGrams = 21102,
    kPidDiagShowFilteredData = 21103,
  };

  // Edits the program-wide settings.
  explicit CDlgPreferencesHiddenRYK(QWidget* parent = nullptr);

  // OK: the boxes go into the program-wide settings, which are saved (a failed save is
  // said and keeps the dialog open).
  void accept() override;
};

// Run modally over `parent` (the active window when null): IDOK or IDCANCEL.
int RunPreferences(QWidget* parent);
int RunAdvancedPreferences(QWidget* parent);
