#include "toolkit/ui/zm_win_data_exchange.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "toolkit/prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

// A check or radio button set without its group unchecking or refusing it.
void SetButtonChecked(QAbstractButton* button, bool checked) {
  if (checked || !button->autoExclusive()) {
    button->setChecked(checked);
    return;
  }
  QButtonGroup* group = button->group();
  const bool exclusive = group && group->exclusive();
  if (exclusive) group->setExclusive(false);
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(true);
  if (exclusive) group->setExclusive(true);
}

int CheckStateOf(const QAbstractButton* button) {
  if (auto* box = qobject_cast<const QCheckBox*>(button)) {
    switch (box->checkState()) {
      case Qt::Checked: return 1;
      case Qt::PartiallyChecked: return 2;
      default: return 0;
    }
  }
  return button->isChecked() ? 1 : 0;
}

void SetCheckState(QAbstractButton* button, int state) {
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    box->setCheckState(state == 1   ? Qt::Checked
                       : state == 2 ? Qt::PartiallyChecked
                                    : Qt::Unchecked);
  } else {
    SetButtonChecked(button, state == 1);
  }
}

bool IsEdit(const QWidget* control) {
  return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control) ||
         qobject_cast<const QTextEdit*>(control);
}

bool IsCheckButton(const QWidget* control) {
  auto* button = qobject_cast<const QAbstractButton*>(control);
  return button && button->isCheckable();
}

bool IsListBox(const QWidget* control) {
  return qobject_cast<const QAbstractItemView*>(control) != nullptr;
}

// Controls that clearing and the empty tests look at, and whether one is empty.
bool IsClearable(const QWidget* control) {
  return IsEdit(control) || IsCheckButton(control) || qobject_cast<const QComboBox*>(control) ||
         IsListBox(control);
}

bool IsEmpty(const QWidget* control) {
  if (IsEdit(control)) return WindowText(control).isEmpty();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return !button->isChecked();
  if (auto* combo = qobject_cast<const QComboBox*>(control))
    return combo->currentIndex() < 0 && combo->currentText().isEmpty();
  if (auto* list = qobject_cast<const QAbstractItemView*>(control))
    return !list->selectionModel() || !list->selectionModel()->hasSelection();
  return true;
}

// The radio group that starts at `first`.
std::vector<QAbstractButton*> RadioGroup(QAbstractButton* first) {
  std::vector<QAbstractButton*> buttons;
  if (QButtonGroup* group = first->group()) {
    for (QAbstractButton* button : group->buttons()) buttons.push_back(button);
    return buttons;
  }
  buttons.push_back(first);
  QWidget* parent = first->parentWidget();
  if (!parent) return buttons;
  const QObjectList& siblings = parent->children();
  for (qsizetype i = siblings.indexOf(first) + 1; i < siblings.size(); ++i) {
    auto* widget = qobject_cast<QWidget*>(siblings[i]);
    if (!widget) continue;
    auto* radio = qobject_cast<QRadioButton*>(widget);
    if (!radio) break;
    buttons.push_back(radio);
  }
  return buttons;
}

}  // namespace

bool CZmWinDataExchange::Fail(int id, Failure failure) {
  OnDataExchangeError(id, failure);
  return false;
}

void CZmWinDataExchange::OnDataExchangeError(int id, Failure failure) {
  FocusFailedControl(id,
                     failure != Failure::kNoControl ? FailureSound::kBeep : FailureSound::kSilent);
}

void CZmWinDataExchange::FocusFailedControl(int id, FailureSound sound) {
  if (sound == FailureSound::kBeep) QApplication::beep();
  QWidget* control = FindControl(dialog_, id);
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

void CZmWinDataExchange::ReportExchangeFailure(int id, std::uint32_t textId) {
  FocusFailedControl(id, FailureSound::kSilent);
  MessageBoxById(textId, MB_OK | MB_ICONINFORMATION, dialog_.data());
}

void CZmWinDataExchange::ReportExchangeFailureText(int id, std::string_view text) {
  FocusFailedControl(id, FailureSound::kSilent);
  MessageBoxText(text, MB_OK | MB_ICONINFORMATION, dialog_.data());
}

std::optional<QString> CZmWinDataExchange::ReadText(int id) const {
  QWidget* control = FindControl(dialog_, id);
  if (!control) return std::nullopt;
  return WindowText(control);
}

bool CZmWinDataExchange::WriteText(int id, const QString& text) {
  QWidget* control = FindControl(dialog_, id);
  if (!control || !SetWindowText(control, text)) return Fail(id, Failure::kNoControl);
  return true;
}

bool CZmWinDataExchange::DdxText(int id, std::string& value, DdxDirection direction) {
  if (direction == DdxDirection::kToControls) return WriteText(id, QString::fromStdString(value));
  const std::optional<QString> text = ReadText(id);
  if (!text) return Fail(id, Failure::kNoControl);
  value = text->toStdString();
  return true;
}

bool CZmWinDataExchange::ExchangeComboData(int id, std::int64_t& value, DdxDirection direction,
                                           bool& selected) {
  auto* combo = FindControlAs<QComboBox>(dialog_, id);
  if (!combo) return Fail(id, Failure::kNoControl);
  if (direction == DdxDirection::kFromControls) {
    const int index = combo->currentIndex();
    selected = index >= 0;
    if (selected) value = combo->itemData(index).toLongLong();
    return true;
  }
  int found = -1;
  for (int i = 0; i < combo->count() && found < 0; ++i) {
    const QVariant data = combo->itemData(i);
    if (data.isValid() && data.toLongLong() == value) found = i;
  }
  combo->setCurrentIndex(found);
  return true;
}

bool CZmWinDataExchange::ExchangeComboIndex(int id, std::int64_t& index, DdxDirection direction) {
  auto* combo = FindControlAs<QComboBox>(dialog_, id);
  if (!combo) return Fail(id, Failure::kNoControl);
  if (direction == DdxDirection::kFromControls) {
    index = combo->currentIndex();
  } else {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? static_cast<int>(index) : -1);
  }
  return true;
}

bool CZmWinDataExchange::ExchangeCheckState(int id, int& state, DdxDirection direction) {
  auto* button = FindControlAs<QAbstractButton>(dialog_, id);
  if (!button) return Fail(id, Failure::kNoControl);
  if (direction == DdxDirection::kFromControls)
    state = CheckStateOf(button);
  else
    SetCheckState(button, state);
  return true;
}

bool CZmWinDataExchange::DdxRadio(int firstId, int& index, DdxDirection direction) {
  auto* first = FindControlAs<QAbstractButton>(dialog_, firstId);
  if (!first) return Fail(firstId, Failure::kNoControl);
  const std::vector<QAbstractButton*> buttons = RadioGroup(first);
  const int count = static_cast<int>(buttons.size());
  if (direction == DdxDirection::kFromControls) {
    index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
      if (buttons[i]->isChecked()) index = i;
    }
    return true;
  }
  for (int i = 0; i < count; ++i) {
    if (i != index) SetButtonChecked(buttons[i], false);
  }
  if (index >= 0 && index < count) SetButtonChecked(buttons[index], true);
  return true;
}

void CZmWinDataExchange::ClearControls() {
  for (QWidget* control : DialogControls(dialog_)) {
    if (IsEdit(control)) {
      SetWindowText(control, QString());
    } else if (IsCheckButton(control)) {
      SetButtonChecked(static_cast<QAbstractButton*>(control), false);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      combo->setCurrentIndex(-1);
      if (combo->isEditable()) combo->clearEditText();
    } else if (auto* list = qobject_cast<QAbstractItemView*>(control)) {
      list->clearSelection();
    }
  }
}

bool CZmWinDataExchange::AllControlsEmpty() const {
  for (QWidget* control : DialogControls(dialog_)) {
    if (IsClearable(control) && !IsEmpty(control)) return false;
  }
  return true;
}

bool CZmWinDataExchange::AnyControlEmpty() const {
  for (QWidget* control : DialogControls(dialog_)) {
    if (IsClearable(control) && IsEmpty(control)) return true;
  }
  return false;
}

void CZmWinDataExchange::TakeSnapshot() {
  snapshot_.clear();
  for (QWidget* control : DialogControls(dialog_)) {
    SnapshotEntry entry;
    entry.control = control;
    if (auto* dateTime = qobject_cast<QDateTimeEdit*>(control)) {
      entry.dateTime = dateTime->dateTime();
    } else if (IsEdit(control) || qobject_cast<QComboBox*>(control)) {
      entry.text = WindowText(control);
    } else if (IsCheckButton(control)) {
      entry.checkState = CheckStateOf(static_cast<QAbstractButton*>(control));
    } else {
      continue;
    }
    snapshot_.push_back(std::move(entry));
  }
}

bool CZmWinDataExchange::MatchesSnapshot() const {
  for (const SnapshotEntry& entry : snapshot_) {
    QWidget* control = entry.control;
    if (!control) continue;
    if (auto* dateTime = qobject_cast<QDateTimeEdit*>(control)) {
      if (dateTime->dateTime() != entry.dateTime) return false;
    } else if (IsCheckButton(control)) {
      if (CheckStateOf(static_cast<QAbstractButton*>(control)) != entry.checkState) return false;
    } else if (WindowText(control) != entry.text) {
      return false;
    }
  }
  return true;
}

void CZmWinDataExchange::RestoreSnapshot() {
  for (const SnapshotEntry& entry : snapshot_) {
    QWidget* control = entry.control;
    if (!control) continue;
    if (auto* dateTime = qobject_cast<QDateTimeEdit*>(control)) {
      dateTime->setDateTime(entry.dateTime);
    } else if (IsCheckButton(control)) {
      SetCheckState(static_cast<QAbstractButton*>(control), entry.checkState);
    } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && !combo->isEditable()) {
      combo->setCurrentIndex(combo->findText(entry.text, Qt::MatchExactly));
    } else {
      SetWindowText(control, entry.text);
    }
  }
}
