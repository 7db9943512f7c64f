/*
 * Asks for one value in a small modal dialog at a given screen point. The constructor builds the
 * controls, SetText fills the box unless a first character was given, DoModal runs the dialog, and
 * showEvent places it and sets the cursor. SetText belongs before DoModal, which takes the box's
 * content into text_ on OK alone.
 */
#include "toolkit/ui/dlg_popup_edit.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "toolkit/prompt.h"
#include "toolkit/ui/control_texts.h"
#include "toolkit/ui/dialog_controls.h"

CDlgPopupEdit::CDlgPopupEdit(QPoint position, QChar initial, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)), position_(position), initial_(initial) {
  setWindowTitle(ControlQText(kTextPopupEditCaption));
  auto* ok = new QPushButton(ControlQText(kTextOk), this);
  auto* cancel = new QPushButton(ControlQText(kTextCancel), this);
  SetControlId(edit_, kIdEdit);
  SetControlId(ok, kIdOk);
  SetControlId(cancel, kIdCancel);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QGridLayout(this);
  layout->addWidget(edit_, 0, 0);
  layout->addWidget(ok, 0, 1);
  layout->addWidget(cancel, 1, 1);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A typed first character replaces the field's text, as typing into an emptied box
  // would; a control character (Backspace) leaves the box empty.
  if (!initial_.isNull()) edit_->setText(initial_.isPrint() ? QString(initial_) : QString());
  edit_->setFocus();
}

void CDlgPopupEdit::SetText(const std::string& text) {
  text_ = text;
  if (!initial_.isNull()) return;
  edit_->setText(QString::fromStdString(text));
  edit_->selectAll();
}

int CDlgPopupEdit::DoModal(QWidget* parent) {
  // The flags are passed on because setParent with a parent alone would clear them and turn the
  // dialog into an embedded child.
  if (parent) setParent(parent, windowFlags());
  if (exec() != QDialog::Accepted) return IDCANCEL;
  text_ = edit_->text().toStdString();
  return IDOK;
}

QPoint CDlgPopupEdit::PlaceOnScreen(QPoint position, QSize size, const QRect& available) {
  if (available.isEmpty()) return position;
  // On a screen 1920 wide from 0, a dialog 200 wide asked for at x 1800 goes to 1720. One wider
  // than the screen gets the left edge: the inner max keeps the upper bound from falling below the
  // lower one, as std::clamp requires.
  const int x = std::clamp(position.x(), available.left(),
                           std::max(available.left(), available.right() + 1 - size.width()));
  const int y = std::clamp(position.y(), available.top(),
                           std::max(available.top(), available.bottom() + 1 - size.height()));
  return QPoint(x, y);
}

void CDlgPopupEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QScreen* screen = QGuiApplication::screenAt(position_);
  if (!screen) screen = this->screen();
  move(PlaceOnScreen(position_, frameGeometry().size(),
                     screen ? screen->availableGeometry() : QRect()));
  if (initial_.isNull()) {
    edit_->selectAll();
  } else {
    // The next key must add to the first character, so nothing may stay selected.
    edit_->deselect();
    edit_->end(false);
  }
}
