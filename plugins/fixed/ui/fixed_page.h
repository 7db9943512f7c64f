// CFixedPage: what every page of the fixed-transducer editor shares. It lays its controls
// out as labelled rows (each control carries its control id, each edit its label as
// buddy), keeps the unit labels whose text follows the chosen units, builds the message a
// control shows when its text does not read, and reports failed exchanges the way the
// page asks for: a beep and the focus, or the control's message for the pages that
// explain themselves.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plugins/fixed/fixed_sections.h"
#include "plugins/fixed/ui/config_page.h"
#include "toolkit/ui/zm_spin_helper.h"
#include "toolkit/ui/zm_win_data_exchange.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Firmware versions as year << 16 | month-day; 0 without an instrument record.
std::uint32_t FirmwareVersion(IQuorinHmiData* data);

// The averaging times a custom spin steps through (0, 10, 20, 25, 50, ... 5000): the value
// `steps` entries on from the first entry at least `value`, clamped to the table.
double StepTableValue(double value, int steps);

class CFixedPage : public CConfigPage, public CZmWinDataExchange {
  Q_OBJECT

 public:
  enum class ParseFailure { kBeep, kMessage };
  enum class ApplyRule { kNothing, kSave };
  // Whether an edit row gets an up-down spin beside its edit.
  enum class EditSpin : bool { kNoSpin = false, kWithSpin = true };

  CFixedPage(IQuorinHmiData* dataSet, QWidget* parent, ParseFailure parseFailure,
             ApplyRule applyRule);

  bool OnApply() override;
  void OnSetActive() override { RefreshUnitLabels(); }

  // The text a unit label with `letter` shows, from the sections as they are now.
  virtual QString LabelText(char letter) const;
  void RefreshUnitLabels();

  // The message control `id` shows when its text does not read: registered, or "Please
  // Enter" and the control's label up to its last ':'.
  std::string ControlMessage(int id);
  void RegisterMessage(int id, std::string text);

  // For tests: how many failed exchanges beeped, and the control of the last failure.
  int Beeps() const { return beeps_; }
  int LastFailedControl() const { return lastFailed_; }

  // Whether an exchange of `control` (kAllControls or one id) includes `id`.
  static bool Includes(int control, int id) { return control == kAllControls || control == id; }

  // Edits that show a value kept in tenths ("%.1f" of field / 10) and store the typed
  // value × 10 rounded to the nearest tenth; `maximum` in the shown unit.
  bool DdxTenths(int id, std::uint16_t& field, DdxDirection direction, double maximum);
  // Float edits that stay empty while the value was never entered (0 or below).
  template <std::floating_point T>
  bool DdxPositive(int id, T& value, int decimals, DdxDirection direction) {
    const bool save = direction == DdxDirection::kFromControls;
    if (!save && !(value > 0)) return ClearEdit(id);
    return DdxFloat(id, value, direction, FloatFormat::Fixed(decimals));
  }
  // A unit value's number, as DdxPositiveFloat.
  bool DdxUnitValue(SectionView& section, std::size_t at, int id, int decimals,
                    DdxDirection direction);

  bool ClearEdit(int id);
  // Stores the PID record in section 15; a list that does not hold together is reported.
  bool StorePidRecordOrReport(std::span<const std::uint8_t> record);

 protected:
  void OnDataExchangeError(int id, Failure failure) override;
  // Shows the control's message, focuses it and fails.
  bool FailWithMessage(int id);

  // Rows of the page's form (or of `group` when given): the label, the control, the unit
  // label ("!x" follows the units, any other text is shown as it is), the spin.
  QLineEdit* AddEdit(int id, const QString& label, const QString& unit = {},
                     EditSpin spin = EditSpin::kNoSpin, QGroupBox* group = nullptr);
  QComboBox* AddCombo(int id, const QString& label, QGroupBox* group = nullptr);
  // Two combos on one row (a unit's quantity and time), `separator` between them.
  void AddComboPair(int firstId, int secondId, const QString& label, const QString& separator);
  QCheckBox* AddCheck(int id, const QString& text, QGroupBox* group = nullptr);
  QPushButton* AddButton(int id, const QString& text, QGroupBox* group = nullptr);
  QLabel* AddText(int id, const QString& text, QGroupBox* group = nullptr);
  QGroupBox* AddGroup(int id, const QString& title);
  // A group at a cell of a two-column page.
  QGroupBox* AddGroupAt(int id, const QString& title, int row, int column);
  QLabel* AddUnitLabel(QWidget* parent, const QString& unit);

  CZmSpinHelper& Spins() { return spins_; }
  // Registers `id` as a spin stepping through StepTableValue.
  void AddStepTableSpin(int id);
  // Hides the control and the label in front of it.
  void HideControl(int id);
  std::uint32_t Firmware() const { return FirmwareVersion(Data()); }

 private:
  QGridLayout* FormOf(QGroupBox* group);
  int NextRow(QGridLayout* form);

  ParseFailure parseFailure_;
  ApplyRule applyRule_;
  QGridLayout* form_;
  std::vector<std::pair<QLabel*, char>> unitLabels_;
  std::map<int, std::string> messages_;
  CZmSpinHelper spins_;
  int beeps_ = 0;
  int lastFailed_ = 0;
};
