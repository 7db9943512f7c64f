// CEditAttachment: the base of the objects that give an existing edit box of a dialog
// more behaviour (the popup field, the browse button), as subclassing the Win32 control
// did: the edit keeps its place, id and layout; the attachment watches its events.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

class CEditAttachment : public QObject {
  Q_OBJECT

 public:
  ~CEditAttachment() override;

  // Attaches to the edit (after leaving any other one). False for a null edit or one
  // that already has an attachment of this kind.
  bool SubclassWindow(QLineEdit* edit);
  void UnsubclassWindow();
  QLineEdit* Edit() const { return edit_; }

 protected:
  // `kind` marks an attached edit, so that one edit gets one attachment of a kind.
  CEditAttachment(const char* kind, QObject* parent);

  // Right after attaching and right before detaching; the edit is valid in both.
  virtual void OnAttach(QLineEdit& edit) = 0;
  virtual void OnDetach(QLineEdit& edit) = 0;

  // For the destructors of derived classes: detaches, unless this object belongs to the
  // edit and goes because the edit is being destroyed.
  void DetachOnDestroy();

  // For event filters: the attached edit when `watched` is it and it is still whole (not
  // half way through its destruction), else null.
  QLineEdit* WatchedEdit(QObject* watched) const;

  QPointer<QLineEdit> edit_;

 private:
  const char* kind_;
  // The edit as a plain object, compared by address only: while the edit is being
  // destroyed it is no longer a QLineEdit, and edit_ must not be read then.
  QObject* editObject_ = nullptr;
};
