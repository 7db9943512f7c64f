/*
 * Builds the labelled rows of a fixed-transducer page and carries values between its controls and
 * the data set. The Add functions have to run first: they set the control ids and the captions'
 * buddy links, which the later lookups for messages and hiding depend on. Rows sit on a
 * four-column grid of label, control, spin and unit, laid out alike in the page and in its groups.
 * Saving starts at OnApply, and a failed exchange ends in OnDataExchangeError, which records the
 * control and chooses between message, beep and silence.
 */
#include "plugins/fixed/ui/fixed_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "platform/text.h"
#include "plugins/fixed/control_record_list.h"
#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/fixed_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/up_down_ctrl.h"

// Null data counts as having no instrument record, so callers need no check of their own.
std::uint32_t FirmwareVersion(IQuorinHmiData* data) {
  const UnitInfo* unit = data ? data->GetUnitInfo() : nullptr;
  return unit ? unit->FirmwareDate() : 0;
}

// For 30 the first entry not below it is 50, so one step down gives 25 and one step up gives 100.
// A value above 5000 matches nothing and starts from the last entry.
double StepTableValue(double value, int steps) {
  static constexpr double kTable[] = {0, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000};
  constexpr int kLast = 11;
  int index = kLast;
  for (int i = 0; i < kLast; ++i) {
    if (kTable[i] >= value) {
      index = i;
      break;
    }
  }
  index += steps;
  return kTable[index < 0 ? 0 : index > kLast ? kLast : index];
}

CFixedPage::CFixedPage(IQuorinHmiData* dataSet, QWidget* parent, ParseFailure parseFailure,
                       ApplyRule applyRule)
    : CConfigPage(dataSet, parent),
      CZmWinDataExchange(this),
      parseFailure_(parseFailure),
      applyRule_(applyRule),
      form_(new QGridLayout(this)),
      spins_(this) {
  form_->setColumnStretch(1, 1);
}

// A kNothing page succeeds without its controls being read; a kSave page fails as soon as its
// exchange does.
bool CFixedPage::OnApply() {
  return applyRule_ == ApplyRule::kNothing ||
         ExchangeData(DdxDirection::kFromControls, kAllControls);
}

// The sections are read on every call, so a label follows a unit change made elsewhere once
// RefreshUnitLabels runs, which OnSetActive does. A unit system of 1 is metric, any other value
// gives the inch and foot texts.
QString CFixedPage::LabelText(char letter) const {
  const bool metric = AccessSection<CUserDataSection>(Data(), SectionAccess::kExisting)
                          .U16(setup_record::kUnitSystem) == 1;
  switch (letter) {
    case 'd': return metric ? "mm" : "in";
    case 'v': return metric ? "MPS" : "FPS";
    case 's': return "%";
    case 'f':
      return QString::fromStdString(
          AccessSection<CSysConfigSection>(Data(), SectionAccess::kExisting)
              .Text(measurement_config::kFlowUnitName, measurement_config::kUnitNameBytes));
    case 't':
      return QString::fromStdString(
          AccessSection<CSysConfigSection>(Data(), SectionAccess::kExisting)
              .Text(measurement_config::kTotalizerUnitName, measurement_config::kUnitNameBytes));
    default: return "???";
  }
}

void CFixedPage::RefreshUnitLabels() {
  for (const auto& [label, letter] : unitLabels_) label->setText(LabelText(letter));
}

// The built text is kept under the id, so a caption changed after the first call no longer alters
// it. A caption "&Pipe size:" gives "Please Enter Pipe size"; a control that is no label's buddy
// gets the bare "Please Enter ", so it needs a registered message.
std::string CFixedPage::ControlMessage(int id) {
  const auto it = messages_.find(id);
  if (it != messages_.end()) return it->second;
  QString label;
  if (const QWidget* control = FindControl(this, id)) {
    for (const QLabel* candidate : findChildren<QLabel*>())
      if (candidate->buddy() == control) label = candidate->text();
  }
  const qsizetype colon = label.lastIndexOf(':');
  if (colon >= 0) label.truncate(colon);
  label.remove('&');
  std::string message = "Please Enter " + label.toStdString();
  messages_[id] = message;
  return message;
}

void CFixedPage::RegisterMessage(int id, std::string text) { messages_[id] = std::move(text); }

// Only text that is not a number brings up the message, and only on kMessage pages; other
// failures, such as a value out of range, beep there too. A missing control is recorded but
// neither sounds nor counts as a beep.
void CFixedPage::OnDataExchangeError(int id, Failure failure) {
  lastFailed_ = id;
  if (failure == Failure::kNotANumber && parseFailure_ == ParseFailure::kMessage) {
    ReportExchangeFailureText(id, ControlMessage(id));
    return;
  }
  if (failure != Failure::kNoControl) ++beeps_;
  FocusFailedControl(id,
                     failure != Failure::kNoControl ? FailureSound::kBeep : FailureSound::kSilent);
}

// The result is false in every case, so a check can report and fail in one return statement.
bool CFixedPage::FailWithMessage(int id) {
  lastFailed_ = id;
  ReportExchangeFailureText(id, ControlMessage(id));
  return false;
}

// A group gets its grid when its first row is added; later rows find that same grid again.
QGridLayout* CFixedPage::FormOf(QGroupBox* group) {
  if (!group) return form_;
  if (auto* grid = qobject_cast<QGridLayout*>(group->layout())) return grid;
  auto* grid = new QGridLayout(group);
  grid->setColumnStretch(1, 1);
  return grid;
}

// Qt reports one row even for an empty grid, so the count of items decides whether the first row
// is 0.
int CFixedPage::NextRow(QGridLayout* form) { return form->count() == 0 ? 0 : form->rowCount(); }

QLabel* CFixedPage::AddUnitLabel(QWidget* parent, const QString& unit) {
  auto* label = new QLabel(parent);
  // Only a two-character text such as "!d" is registered for refreshing. It is also filled in at
  // once, so the label is not blank before the page is first activated.
  if (unit.size() == 2 && unit[0] == '!') {
    unitLabels_.emplace_back(label, unit[1].toLatin1());
    label->setText(LabelText(unit[1].toLatin1()));
  } else {
    label->setText(unit);
  }
  return label;
}

QLineEdit* CFixedPage::AddEdit(int id, const QString& label, const QString& unit, EditSpin spin,
                               QGroupBox* group) {
  QWidget* parent = group ? static_cast<QWidget*>(group) : this;
  QGridLayout* form = FormOf(group);
  const int row = NextRow(form);
  auto* caption = new QLabel(label, parent);
  auto* edit = new QLineEdit(parent);
  SetControlId(edit, id);
  caption->setBuddy(edit);
  form->addWidget(caption, row, 0);
  form->addWidget(edit, row, 1);
  // The spin has to be created right after the edit under the same parent: HideControl finds it as
  // the edit's next sibling. A widget created between the two would leave the spin visible when
  // the edit is hidden.
  if (spin == EditSpin::kWithSpin) form->addWidget(new CUpDownCtrl(parent), row, 2);
  if (!unit.isEmpty()) form->addWidget(AddUnitLabel(parent, unit), row, 3);
  return edit;
}

QComboBox* CFixedPage::AddCombo(int id, const QString& label, QGroupBox* group) {
  QWidget* parent = group ? static_cast<QWidget*>(group) : this;
  QGridLayout* form = FormOf(group);
  const int row = NextRow(form);
  auto* caption = new QLabel(label, parent);
  auto* combo = new QComboBox(parent);
  SetControlId(combo, id);
  caption->setBuddy(combo);
  form->addWidget(caption, row, 0);
  form->addWidget(combo, row, 1, 1, 3);
  return combo;
}

void CFixedPage::AddComboPair(int firstId, int secondId, const QString& label,
                              const QString& separator) {
  const int row = NextRow(form_);
  auto* caption = new QLabel(label, this);
  auto* first = new QComboBox(this);
  auto* second = new QComboBox(this);
  SetControlId(first, firstId);
  SetControlId(second, secondId);
  // The caption belongs to the first combo only. Hiding the second leaves the caption in place,
  // and a message for the second has to be registered.
  caption->setBuddy(first);
  auto* pair = new QHBoxLayout;
  pair->addWidget(first, 1);
  if (!separator.isEmpty()) pair->addWidget(new QLabel(separator, this));
  pair->addWidget(second, 1);
  form_->addWidget(caption, row, 0);
  form_->addLayout(pair, row, 1, 1, 3);
}

QCheckBox* CFixedPage::AddCheck(int id, const QString& text, QGroupBox* group) {
  QWidget* parent = group ? static_cast<QWidget*>(group) : this;
  QGridLayout* form = FormOf(group);
  auto* check = new QCheckBox(text, parent);
  SetControlId(check, id);
  form->addWidget(check, NextRow(form), 0, 1, 4);
  return check;
}

QPushButton* CFixedPage::AddButton(int id, const QString& text, QGroupBox* group) {
  QWidget* parent = group ? static_cast<QWidget*>(group) : this;
  QGridLayout* form = FormOf(group);
  auto* button = new QPushButton(text, parent);
  SetControlId(button, id);
  form->addWidget(button, NextRow(form), 0, 1, 2);
  return button;
}

QLabel* CFixedPage::AddText(int id, const QString& text, QGroupBox* group) {
  QWidget* parent = group ? static_cast<QWidget*>(group) : this;
  QGridLayout* form = FormOf(group);
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (id != 0) SetControlId(label, id);
  form->addWidget(label, NextRow(form), 0, 1, 4);
  return label;
}

QGroupBox* CFixedPage::AddGroup(int id, const QString& title) {
  auto* group = new QGroupBox(title, this);
  if (id != 0) SetControlId(group, id);
  form_->addWidget(group, NextRow(form_), 0, 1, 4);
  return group;
}

void CFixedPage::AddStepTableSpin(int id) {
  spins_.AddCustomSpin(id);
  // The handler looks up its edit by the id it is passed, not by the id registered here, so the
  // same code serves any spin of the page. No decimals are needed, as the table holds whole
  // numbers.
  spins_.SetCustomSpinHandler([this](int editId, double value, int steps) {
    if (QWidget* edit = FindControl(this, editId))
      SetWindowText(edit,
                    QString::fromStdString(platform::FormatFixed(StepTableValue(value, steps), 0)));
  });
}

void CFixedPage::HideControl(int id) {
  QWidget* control = FindControl(this, id);
  if (!control) return;
  control->hide();
  for (QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == control) label->hide();
  // The up-down control that follows the edit, registered or not.
  if (QWidget* parent = control->parentWidget()) {
    const QObjectList& siblings = parent->children();
    const qsizetype at = siblings.indexOf(control);
    if (at >= 0 && at + 1 < siblings.size())
      if (auto* spin = qobject_cast<CUpDownCtrl*>(siblings[at + 1])) spin->hide();
  }
}

QGroupBox* CFixedPage::AddGroupAt(int id, const QString& title, int row, int column) {
  auto* group = new QGroupBox(title, this);
  if (id != 0) SetControlId(group, id);
  // Each page column takes four grid columns, so a group in column 1 starts at grid column 4.
  form_->addWidget(group, row, column * 4, 1, 4);
  return group;
}

// A field of 25 is shown as 2.5. On saving, the range from 0 to `maximum` is checked before the
// cast; `maximum` must not exceed 6553.5, the largest value whose tenths fit the 16-bit field. A
// failed exchange leaves the field unchanged.
bool CFixedPage::DdxTenths(int id, std::uint16_t& field, DdxDirection direction, double maximum) {
  const bool save = direction == DdxDirection::kFromControls;
  double shown = field / 10.0;
  if (!save) return DdxFloat(id, shown, DdxDirection::kToControls, FloatFormat::Fixed(1));
  if (!DdxFloat(id, shown, DdxDirection::kFromControls, FloatFormat::Fixed(1), 0.0, maximum))
    return false;
  // The typed tenth is kept: 0.7 is 7, never 6 through a product just below it.
  field = static_cast<std::uint16_t>(std::lround(shown * 10.0));
  return true;
}

bool CFixedPage::StorePidRecordOrReport(std::span<const std::uint8_t> record) {
  if (StorePidRecord(Data(), record) == StoreRecordResult::kStored) return true;
  ShowMessage(fixed_text::kControlListDamaged, MB_OK | MB_ICONEXCLAMATION, this);
  return false;
}

// Succeeds even without the control, so DdxPositive can return it directly when there is no value
// to show.
bool CFixedPage::ClearEdit(int id) {
  if (QWidget* control = FindControl(this, id)) SetWindowText(control, QString());
  return true;
}

// Works on a copy of the unit value that goes back to the section only at the end, so a failed
// exchange changes nothing there. The number is never converted, only its code is replaced: 50
// typed under the metric system into a length kept in inches is stored as 50 millimetres. Kinds
// other than length and velocity keep their code.
bool CFixedPage::DdxUnitValue(SectionView& section, std::size_t at, int id, int decimals,
                              DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  UnitValue unit = section.Unit(at);
  if (!DdxPositive(id, unit.value, decimals, direction)) return false;
  if (!save) return true;
  // The number was typed in (or shown) in the current units: it is kept under their code,
  // so that a length typed in millimetres is never read as inches.
  const bool metric = AccessSection<CUserDataSection>(Data(), SectionAccess::kExisting)
                          .U16(setup_record::kUnitSystem) == 1;
  switch (unit.code & unit_code::kKindMask) {
    case unit_code::kLengthKind:
      unit.code = metric ? unit_code::kMillimetres : unit_code::kInches;
      break;
    case unit_code::kVelocityKind:
      unit.code = metric ? unit_code::kMetresPerSecond : unit_code::kFeetPerSecond;
      break;
    default: break;
  }
  section.SetUnit(at, unit);
  return true;
}
