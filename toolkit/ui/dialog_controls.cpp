#include "toolkit/ui/dialog_controls.h"

#include <QFrame>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <optional>

namespace {

// Widgets whose children are controls of the dialog rather than parts of one control.
bool IsContainer(const QWidget* widget) {
  const QMetaObject* type = widget->metaObject();
  return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
         type == &QGroupBox::staticMetaObject;
}

void CollectControls(const QWidget* parent, std::vector<QWidget*>& out) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    out.push_back(widget);
    if (IsContainer(widget)) {
      CollectControls(widget, out);
    } else if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
      for (int i = 0; i < stack->count(); ++i) {
        out.push_back(stack->widget(i));
        CollectControls(stack->widget(i), out);
      }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) {
        out.push_back(tabs->widget(i));
        CollectControls(tabs->widget(i), out);
      }
    }
  }
}

// The id a control carries, if any.
std::optional<int> IdOf(const QWidget* widget) {
  bool ok = false;
  const int id = widget->property(kControlIdProperty).toInt(&ok);
  return ok ? std::optional<int>(id) : std::nullopt;
}

bool HasId(const QWidget* widget, int id) { return IdOf(widget) == id; }

// FindControl's walk (every widget of the dialog, depth first), the first of each id kept.
void IndexControls(const QWidget* parent, std::unordered_map<int, QWidget*>& out) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    if (const std::optional<int> id = IdOf(widget)) out.try_emplace(*id, widget);
    IndexControls(widget, out);
  }
}

QWidget* Find(const QWidget* parent, int id) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    if (HasId(widget, id)) return widget;
    if (QWidget* found = Find(widget, id)) return found;
  }
  return nullptr;
}

}  // namespace

void SetControlId(QWidget* control, int id) {
  if (control) control->setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget* control) { return control ? IdOf(control).value_or(0) : 0; }

QWidget* FindControl(const QWidget* dialog, int id) {
  if (!dialog) return nullptr;
  return Find(dialog, id);
}

std::vector<QWidget*> DialogControls(const QWidget* dialog) {
  std::vector<QWidget*> controls;
  if (dialog) CollectControls(dialog, controls);
  return controls;
}

ControlIndex::ControlIndex(const QWidget* dialog) {
  if (dialog) IndexControls(dialog, controls_);
}

QWidget* ControlIndex::Find(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}
