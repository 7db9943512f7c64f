#include "toolkit/ui/zm_spin_helper.h"

#include <algorithm>
#include <utility>

#include "platform/text.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

// The sibling widget right after or before `widget` in its parent's child order.
QWidget* Sibling(const QWidget* widget, int direction) {
  if (!widget || !widget->parentWidget()) return nullptr;
  const QObjectList& siblings = widget->parentWidget()->children();
  qsizetype i = siblings.indexOf(const_cast<QWidget*>(widget));
  if (i < 0) return nullptr;
  for (i += direction; i >= 0 && i < siblings.size(); i += direction) {
    if (auto* sibling = qobject_cast<QWidget*>(siblings[i])) return sibling;
  }
  return nullptr;
}

}  // namespace

CZmSpinHelper::CZmSpinHelper(QWidget* dialog) : dialog_(dialog) {}

CZmSpinHelper::~CZmSpinHelper() = default;

void CZmSpinHelper::SetDialog(QWidget* dialog) { dialog_ = dialog; }

void CZmSpinHelper::AddSpinInt(int editId, int minimum, int maximum, int step) {
  AddSpin(editId, minimum, maximum, step, 0);
}

void CZmSpinHelper::AddSpin(int editId, double minimum, double maximum, double step,
                            int precision) {
  SpinEntry entry;
  entry.minimum = minimum;
  entry.maximum = maximum;
  entry.step = step;
  entry.precision = precision;
  Register(editId, std::move(entry));
}

void CZmSpinHelper::AddCustomSpin(int editId) {
  SpinEntry entry;
  entry.custom = true;
  Register(editId, std::move(entry));
}

void CZmSpinHelper::Register(int editId, SpinEntry entry) {
  entry.edit = FindControl(dialog_, editId);
  entry.spin = qobject_cast<CUpDownCtrl*>(Sibling(entry.edit, +1));
  if (entry.spin) {
    entry.spin->SetBuddy(entry.edit);
    QObject::disconnect(entry.spin, &CUpDownCtrl::deltaPos, &connections_, nullptr);
    CUpDownCtrl* spin = entry.spin;
    QObject::connect(spin, &CUpDownCtrl::deltaPos, &connections_,
                     [this, spin](int delta) { OnDeltaPos(spin, delta); });
  }
  entries_[editId] = std::move(entry);
}

void CZmSpinHelper::ShowSpin(int editId, bool show) {
  auto it = entries_.find(editId);
  if (it != entries_.end() && it->second.spin) it->second.spin->setVisible(show);
}

void CZmSpinHelper::EnableSpin(int editId, bool enable) {
  auto it = entries_.find(editId);
  if (it != entries_.end() && it->second.spin) EnableControl(it->second.spin, enable);
}

const CZmSpinHelper::SpinEntry* CZmSpinHelper::Entry(int editId) const {
  auto it = entries_.find(editId);
  return it == entries_.end() ? nullptr : &it->second;
}

bool CZmSpinHelper::OnDeltaPos(CUpDownCtrl* spin, int delta) {
  if (!dialog_ || !spin) return false;
  QWidget* edit = Sibling(spin, -1);
  if (!edit) return false;
  const int editId = ControlId(edit);
  auto it = entries_.find(editId);
  if (it == entries_.end()) return false;
  const SpinEntry& entry = it->second;

  int steps = -delta;
  double value = 0;
  if (!GetWindowDouble(edit, value)) {
    value = entry.minimum;
    steps = 0;
  }
  if (entry.custom) {
    OnCustomSpin(editId, value, steps);
    return true;
  }
  value += steps * entry.step;
  if (entry.minimum < entry.maximum) value = std::clamp(value, entry.minimum, entry.maximum);
  SetWindowTextIfChanged(edit, platform::FormatFixed(value, entry.precision));
  return true;
}

void CZmSpinHelper::SetCustomSpinHandler(
    std::function<void(int editId, double value, int steps)> handler) {
  customHandler_ = std::move(handler);
}

void CZmSpinHelper::OnCustomSpin(int editId, double value, int steps) {
  if (customHandler_) customHandler_(editId, value, steps);
}
