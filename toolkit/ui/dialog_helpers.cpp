#include "toolkit/ui/dialog_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <cstdarg>
#include <functional>

#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_number_text.h"
#include "toolkit/ui/format_string.h"

namespace {

bool IsTabStop(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
         widget->isVisibleTo(widget->window());
}

// Hands the focus from `control` (or a part of it) to the next tab stop of its window.
void MoveFocusAway(QWidget* control) {
  QWidget* focus = control->window()->focusWidget();
  if (!focus || (focus != control && !control->isAncestorOf(focus))) return;
  QWidget* next = control;
  for (;;) {
    next = next->nextInFocusChain();
    if (!next || next == control) break;
    if (control->isAncestorOf(next) || next->window() != control->window()) continue;
    if (IsTabStop(next)) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  focus->clearFocus();
}

int ApplyInFrame(QWidget* dialog, int frameId, const std::function<void(QWidget*)>& apply) {
  QWidget* frame = FindControl(dialog, frameId);
  if (!frame) return 0;
  const QRect area =
      QRect(frame->mapTo(dialog, QPoint(0, 0)), frame->size()).adjusted(1, 1, -1, -1);
  for (QWidget* control : DialogControls(dialog)) {
    if (control == frame || area.contains(control->mapTo(dialog, QPoint(0, 0)))) apply(control);
  }
  return 1;
}

bool SetItemTextV(QWidget* dialog, int id, const char* format, va_list args) {
  QWidget* control = FindControl(dialog, id);
  if (!control) return false;
  return SetWindowTextIfChanged(control, FormatStringV(format, args));
}

}  // namespace

void EnableControl(QWidget* control, bool enable) {
  if (!control) return;
  const bool enabledNow = !control->testAttribute(Qt::WA_ForceDisabled);
  if (enabledNow == enable) return;
  if (!enable) MoveFocusAway(control);
  control->setEnabled(enable);
}

int EnableControlsInFrame(QWidget* dialog, int frameId, bool enable) {
  return ApplyInFrame(dialog, frameId, [enable](QWidget* c) { EnableControl(c, enable); });
}

int ShowControlsInFrame(QWidget* dialog, int frameId, bool show) {
  return ApplyInFrame(dialog, frameId, [show](QWidget* c) { c->setVisible(show); });
}

QString WindowText(const QWidget* control) {
  if (!control) return {};
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(control)) return plain->toPlainText();
  if (auto* rich = qobject_cast<const QTextEdit*>(control)) return rich->toPlainText();
  if (control->isWindow()) return control->windowTitle();
  const QVariant text = control->property("text");
  return text.isValid() ? text.toString() : QString();
}

bool SetWindowText(QWidget* control, const QString& text) {
  if (!control) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (combo->isEditable()) {
      combo->setEditText(text);
    } else {
      // A drop-down list shows only its items: the text selects one.
      const int index = combo->findText(text, Qt::MatchExactly);
      if (index < 0) return false;
      combo->setCurrentIndex(index);
    }
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    rich->setPlainText(text);
  } else if (control->isWindow()) {
    control->setWindowTitle(text);
  } else {
    return control->setProperty("text", text);
  }
  return true;
}

bool SetWindowTextIfChanged(QWidget* control, std::string_view text) {
  if (!control) return false;
  const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (WindowText(control) == wanted) return false;
  return SetWindowText(control, wanted);
}

bool SetDlgItemTextF(const ControlIndex& controls, int id, const char* format, ...) {
  QWidget* control = controls.Find(id);
  if (!control) return false;
  va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  return SetWindowTextIfChanged(control, text);
}

bool SetDlgItemTextF(QWidget* dialog, int id, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool written = SetItemTextV(dialog, id, format, args);
  va_end(args);
  return written;
}

bool SetItemTextF(QWidget* dialog, int id, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool written = SetItemTextV(dialog, id, format, args);
  va_end(args);
  return written;
}

bool GetWindowDouble(const QWidget* control, double& value) {
  if (!control) return false;
  const std::optional<double> parsed = ParseWindowDouble(WindowText(control).toStdString());
  if (!parsed) return false;
  value = *parsed;
  return true;
}

bool GetDlgItemDouble(const QWidget* dialog, int id, double& value, double defaultValue) {
  if (GetWindowDouble(FindControl(dialog, id), value)) return true;
  value = defaultValue;
  return false;
}

std::optional<double> ReadItemFloat(const QWidget* dialog, int id) {
  double value = 0;
  if (!GetWindowDouble(FindControl(dialog, id), value)) return std::nullopt;
  return value;
}

bool ReplaceControl(QWidget* dialog, int id, QWidget* window) {
  if (!window) return false;
  QWidget* control = FindControl(dialog, id);
  if (control == window) return true;
  if (!control) {
    delete window;
    return false;
  }
  QWidget* host = control->parentWidget();
  const QRect geometry = control->geometry();
  window->setParent(host, Qt::Widget);
  window->setGeometry(geometry);
  SetControlId(window, id);
  if (host && host->layout()) delete host->layout()->replaceWidget(control, window);
  delete control;
  window->show();
  return true;
}
