#include "toolkit/ui/popup_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/text.h"
#include "toolkit/prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_number_text.h"
#include "toolkit/ui/dlg_popup_edit.h"

namespace {

constexpr char kAttachedProperty[] = "quorinPopupEdit";
constexpr double kStep = 0.25;

// A key that types a character (WM_CHAR): printable text or Backspace. Enter, Escape and
// Tab stay with the dialog; Ctrl and Alt shortcuts (copy) with the field.
bool TypesCharacter(const QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (key->key() == Qt::Key_Backspace) return true;
  const QString text = key->text();
  return !text.isEmpty() && text.front().isPrint();
}

}  // namespace

CPopupEdit::CPopupEdit(QObject* parent) : CEditAttachment(kAttachedProperty, parent) {}

CPopupEdit::~CPopupEdit() { DetachOnDestroy(); }

void CPopupEdit::OnAttach(QLineEdit& edit) {
  wasReadOnly_ = edit.isReadOnly();
  // Read-only keeps pasting, deleting and dropping from changing the value behind the
  // owner's back; the field still takes the focus and shows its text as usual.
  edit.setReadOnly(true);
}

void CPopupEdit::OnDetach(QLineEdit& edit) { edit.setReadOnly(wasReadOnly_); }

int CPopupEdit::RunPopup(CDlgPopupEdit& dialog) {
  QWidget* owner = QApplication::activeWindow();
  if (!owner && edit_) owner = edit_->window();
  return dialog.DoModal(owner);
}

int CPopupEdit::OpenPopup(QChar initial) {
  if (!edit_) return IDCANCEL;
  QPointer<QLineEdit> edit = edit_;
  CDlgPopupEdit dialog(edit->mapToGlobal(QPoint(0, edit->height())), initial);
  dialog.SetText(edit->text().toStdString());
  if (RunPopup(dialog) != IDOK || !edit) return IDCANCEL;
  const bool handled = handler_ && handler_(ControlId(edit), dialog.Text());
  if (!handled && edit) edit->setText(QString::fromStdString(dialog.Text()));
  return IDOK;
}

void CPopupEdit::OnVScroll(int code) {
  if (!edit_ || (code != SB_LINEUP && code != SB_LINEDOWN)) return;
  edit_->setFocus(Qt::OtherFocusReason);
  if (std::optional<double> value = ParseWindowDouble(edit_->text().toStdString())) {
    const double stepped = *value + (code == SB_LINEUP ? kStep : -kStep);
    edit_->setText(QString::fromStdString(platform::FormatFixed(stepped, 2)));
  }
  edit_->selectAll();
}

bool CPopupEdit::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* edit = WatchedEdit(watched);
  if (!edit || !edit->isEnabled()) return CEditAttachment::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        OnVScroll(key->key() == Qt::Key_Up ? SB_LINEUP : SB_LINEDOWN);
        return true;
      }
      if (!TypesCharacter(key)) break;
      const QString text = key->text();
      OpenPopup(text.isEmpty() ? QChar(u'\b') : text.front());
      return true;
    }
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      OpenPopup(QChar());
      return true;
    case QEvent::Wheel: {
      if (!edit->hasFocus()) break;
      const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (delta == 0) break;
      OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN);
      return true;
    }
    default: break;
  }
  return CEditAttachment::eventFilter(watched, event);
}

QLineEdit* CreatePopupEditControl(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  auto* popup = new CPopupEdit(edit);
  popup->SubclassWindow(edit);
  return edit;
}
