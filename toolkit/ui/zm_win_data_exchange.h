// CZmWinDataExchange: moves values between a dialog's controls (found by control id) and
// the fields of the data behind it, in either direction, with the program's parsing rules
// (dialog_number_text.h). A value that does not parse or is out of range fails the
// exchange: OnDataExchangeError beeps and puts the focus on the control, the field keeps
// its value. Also: clearing the controls, testing them for empty, and a snapshot of their
// state that can be compared and restored.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "toolkit/ui/dialog_number_text.h"

// Which way a data exchange moves values: from the fields into the controls (showing the
// data), or from the controls back into the fields (storing what the operator entered).
enum class DdxDirection : bool { kToControls = false, kFromControls = true };

class CZmWinDataExchange {
 public:
  enum class Failure {
    kNoControl,   // the dialog has no control with the id (or not of the kind needed)
    kNotANumber,  // the text does not parse, or the number does not fit the field
    kOutOfRange,  // the number lies outside the range asked for
  };

  // Whether moving the focus to a failed control beeps as well.
  enum class FailureSound : bool { kSilent = false, kBeep = true };

  // How floating-point values are written into their edits.
  struct FloatFormat {
    bool fixed = false;  // "%.*f" with `digits` decimals; else "%.*g" with `digits` digits
    int digits = 15;
    static FloatFormat General(int precision) { return {false, precision}; }
    static FloatFormat Fixed(int decimals) { return {true, decimals}; }
  };

  explicit CZmWinDataExchange(QWidget* dialog = nullptr) : dialog_(dialog) {}
  virtual ~CZmWinDataExchange() = default;

  void SetExchangeDialog(QWidget* dialog) { dialog_ = dialog; }
  QWidget* ExchangeDialog() const { return dialog_; }

  // Every exchange loads the control from the field (DdxDirection::kToControls) or stores
  // the control's value into the field (kFromControls); it returns false on a failure.

  // The control's text as UTF-8.
  bool DdxText(int id, std::string& value, DdxDirection direction);

  // Integer edits: loading writes the decimal number; saving reads it by the dialog-integer
  // rule, and the value must fit the field (and lie in [minimum, maximum] when given).
  template <std::integral T>
  bool DdxInt(int id, T& value, DdxDirection direction) {
    return DdxInt(id, value, direction, std::numeric_limits<T>::lowest(),
                  std::numeric_limits<T>::max());
  }
  template <std::integral T>
  bool DdxInt(int id, T& value, DdxDirection direction, T minimum, T maximum);

  // Floating-point edits. Loading writes the value in `format` (by default as many
  // significant digits as the type holds), or an empty text when a range is given and the
  // value lies outside it; saving reads it by the data-exchange rule ("1.5 " reads, "1.5x"
  // does not), and the value must fit the field and lie in the range when one is given.
  template <std::floating_point T>
  bool DdxFloat(int id, T& value, DdxDirection direction,
                FloatFormat format = FloatFormat::General(std::numeric_limits<T>::digits10)) {
    return ExchangeFloat<T>(id, value, direction, format, std::nullopt);
  }
  template <std::floating_point T>
  bool DdxFloat(int id, T& value, DdxDirection direction, FloatFormat format, T minimum,
                T maximum) {
    return ExchangeFloat<T>(id, value, direction, format, std::pair<T, T>(minimum, maximum));
  }

  // A combo box by the data of its items: loading selects the first item whose data equals
  // the field (none when no item does); saving stores the selected item's data, and with
  // nothing selected `noneValue` when given, else leaves the field as it is.
  template <std::integral T>
  bool DdxComboItemData(int id, T& value, DdxDirection direction,
                        std::optional<T> noneValue = std::nullopt);

  // A combo box by item number: loading selects item `index` (none when out of range);
  // saving stores the selected index, -1 when none.
  template <std::integral T>
  bool DdxComboIndex(int id, T& index, DdxDirection direction);

  // A check box: 1 checked, 2 indeterminate, anything else unchecked; saving gives 0, 1
  // or 2.
  template <std::integral T>
  bool DdxCheck(int id, T& state, DdxDirection direction);
  // A check box bound to one bit (or mask) of a flags field.
  template <std::integral T>
  bool DdxCheckFlag(int id, T& flags, T bit, DdxDirection direction);

  // A radio group: the buttons of the first button's button group, or else the radio
  // buttons that follow it among its siblings up to the first other widget. Loading
  // checks the button at position `index` (none when out of range); saving stores the
  // position of the checked button, -1 when none.
  bool DdxRadio(int firstId, int& index, DdxDirection direction);

  // Empties the edits, unchecks the check and radio buttons and clears the selection of
  // combo and list boxes.
  void ClearControls();
  // Whether all, or any, of those controls are empty in that sense. A dialog without such
  // controls counts as all empty and none empty.
  bool AllControlsEmpty() const;
  bool AnyControlEmpty() const;

  // The texts of the edits and combo boxes, the values of the date and time edits and the
  // check states of the buttons, to compare the controls with later and to put back.
  void TakeSnapshot();
  bool MatchesSnapshot() const;
  void RestoreSnapshot();

  // Reports a failed exchange the verbose way: the control gets the focus (an edit with
  // all its text selected), then an information box shows the text.
  void ReportExchangeFailure(int id, std::uint32_t textId);
  void ReportExchangeFailureText(int id, std::string_view text);

 protected:
  // A failed exchange. The default beeps and moves the focus to the control.
  virtual void OnDataExchangeError(int id, Failure failure);

  // Beep (optional) and focus on the control, selecting an edit's text.
  void FocusFailedControl(int id, FailureSound sound);

 private:
  struct SnapshotEntry {
    QPointer<QWidget> control;
    QString text;
    QDateTime dateTime;
    int checkState = 0;
  };

  bool Fail(int id, Failure failure);
  // The text of an edit-like control; nothing when the dialog has no such control.
  std::optional<QString> ReadText(int id) const;
  bool WriteText(int id, const QString& text);
  // Combo boxes and check boxes by id, as integers (64 bits hold every field type here).
  bool ExchangeComboData(int id, std::int64_t& value, DdxDirection direction, bool& selected);
  bool ExchangeComboIndex(int id, std::int64_t& index, DdxDirection direction);
  bool ExchangeCheckState(int id, int& state, DdxDirection direction);

  template <typename T>
  bool ExchangeFloat(int id, T& value, DdxDirection direction, FloatFormat format,
                     std::optional<std::pair<T, T>> range);

  QPointer<QWidget> dialog_;
  std::vector<SnapshotEntry> snapshot_;
};

template <std::integral T>
bool CZmWinDataExchange::DdxInt(int id, T& value, DdxDirection direction, T minimum, T maximum) {
  if (direction == DdxDirection::kToControls)
    return WriteText(id, QString::fromStdString(platform::FormatInt(value)));
  const std::optional<QString> text = ReadText(id);
  if (!text) return Fail(id, Failure::kNoControl);
  const std::optional<T> parsed = ParseEditInteger<T>(text->toStdString());
  if (!parsed) return Fail(id, Failure::kNotANumber);
  if (*parsed < minimum || *parsed > maximum) return Fail(id, Failure::kOutOfRange);
  value = *parsed;
  return true;
}

template <typename T>
bool CZmWinDataExchange::ExchangeFloat(int id, T& value, DdxDirection direction, FloatFormat format,
                                       std::optional<std::pair<T, T>> range) {
  if (direction == DdxDirection::kToControls) {
    if (range && !(value >= range->first && value <= range->second))
      return WriteText(id, QString());
    const double shown = static_cast<double>(value);
    return WriteText(
        id, QString::fromStdString(format.fixed ? platform::FormatFixed(shown, format.digits)
                                                : platform::FormatGeneral(shown, format.digits)));
  }
  const std::optional<QString> text = ReadText(id);
  if (!text) return Fail(id, Failure::kNoControl);
  const std::optional<double> parsed = ParseEditDouble(text->toStdString());
  if (!parsed || *parsed < -static_cast<double>(std::numeric_limits<T>::max()) ||
      *parsed > static_cast<double>(std::numeric_limits<T>::max()))
    return Fail(id, Failure::kNotANumber);
  const T number = static_cast<T>(*parsed);
  if (range && (number < range->first || number > range->second))
    return Fail(id, Failure::kOutOfRange);
  value = number;
  return true;
}

template <std::integral T>
bool CZmWinDataExchange::DdxComboItemData(int id, T& value, DdxDirection direction,
                                          std::optional<T> noneValue) {
  std::int64_t data = static_cast<std::int64_t>(value);
  bool selected = false;
  if (!ExchangeComboData(id, data, direction, selected)) return false;
  if (direction == DdxDirection::kFromControls) {
    if (selected)
      value = static_cast<T>(data);
    else if (noneValue)
      value = *noneValue;
  }
  return true;
}

template <std::integral T>
bool CZmWinDataExchange::DdxComboIndex(int id, T& index, DdxDirection direction) {
  std::int64_t number = static_cast<std::int64_t>(index);
  if (!ExchangeComboIndex(id, number, direction)) return false;
  if (direction == DdxDirection::kFromControls) index = static_cast<T>(number);
  return true;
}

template <std::integral T>
bool CZmWinDataExchange::DdxCheck(int id, T& state, DdxDirection direction) {
  int checkState = state == 1 ? 1 : state == 2 ? 2 : 0;
  if (!ExchangeCheckState(id, checkState, direction)) return false;
  if (direction == DdxDirection::kFromControls) state = static_cast<T>(checkState);
  return true;
}

template <std::integral T>
bool CZmWinDataExchange::DdxCheckFlag(int id, T& flags, T bit, DdxDirection direction) {
  int checkState = (flags & bit) ? 1 : 0;
  if (!ExchangeCheckState(id, checkState, direction)) return false;
  if (direction == DdxDirection::kFromControls)
    flags = static_cast<T>(checkState == 1 ? (flags | bit) : (flags & ~bit));
  return true;
}
