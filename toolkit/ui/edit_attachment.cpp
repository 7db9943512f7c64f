/*
 * Hooks an event filter onto one edit box at a time and marks the box with a property named by
 * kind_, which turns away a second attachment of that kind.
 */
#include "toolkit/ui/edit_attachment.h"

#include <QVariant>

CEditAttachment::CEditAttachment(const char* kind, QObject* parent)
    : QObject(parent), kind_(kind) {}

CEditAttachment::~CEditAttachment() = default;

bool CEditAttachment::SubclassWindow(QLineEdit* edit) {
  if (!edit) return false;
  if (edit == edit_) return true;
  if (edit->property(kind_).toBool()) return false;
  // Comes after the checks, so a refused edit leaves the present attachment as it was.
  UnsubclassWindow();
  edit_ = edit;
  editObject_ = edit;
  edit->setProperty(kind_, true);
  edit->installEventFilter(this);
  OnAttach(*edit);
  return true;
}

void CEditAttachment::UnsubclassWindow() {
  if (!edit_) return;
  QLineEdit& edit = *edit_;
  OnDetach(edit);
  edit.removeEventFilter(this);
  // An invalid QVariant removes the mark, so the edit can be attached again.
  edit.setProperty(kind_, QVariant());
  edit_ = nullptr;
  editObject_ = nullptr;
}

void CEditAttachment::DetachOnDestroy() {
  // A child of the edit goes while the edit itself is being destroyed: leave it be.
  if (!editObject_ || parent() != editObject_) UnsubclassWindow();
}

QLineEdit* CEditAttachment::WatchedEdit(QObject* watched) const {
  if (!watched || watched != editObject_ || edit_.isNull()) return nullptr;
  return qobject_cast<QLineEdit*>(watched);
}
