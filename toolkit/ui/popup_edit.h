// CPopupEdit: turns a dialog's edit box into a field that is not typed into directly: any
// character typed into it, or a double click, opens the "Please enter a value" popup just
// below it; the value entered there is offered to the field's owner, and the field shows
// it unless the owner takes it over. Up and down steps (the Up and Down keys, the mouse
// wheel while the field has the focus, or OnVScroll) move the value by 0.25.
#pragma once

#include <QChar>
#include <QLineEdit>
#include <functional>
#include <string>

#include "toolkit/ui/edit_attachment.h"

class CDlgPopupEdit;

class CPopupEdit : public CEditAttachment {
  Q_OBJECT

 public:
  // The window class name dialog definitions create a popup field by.
  static constexpr const char* kClassName = "PopupEdit";
  // Scroll codes with their Win32 numbers; only these two step.
  static constexpr int SB_LINEUP = 0;
  static constexpr int SB_LINEDOWN = 1;

  // The owner's answer to a value entered in the popup: true when it handled the value
  // itself, so that the field keeps its text; false lets the field show the new text.
  using ValueHandler = std::function<bool(int controlId, const std::string& text)>;

  explicit CPopupEdit(QObject* parent = nullptr);
  ~CPopupEdit() override;

  // SubclassWindow attaches to an existing edit box, which from then on takes no direct
  // typing; UnsubclassWindow gives it back as it was.

  void SetValueHandler(ValueHandler handler) { handler_ = std::move(handler); }

  // Opens the popup as a typed character `initial` does (QChar() as a double click does)
  // and, on OK, offers the value. Returns IDOK or IDCANCEL.
  int OpenPopup(QChar initial);
  // Steps the value: SB_LINEUP adds 0.25, SB_LINEDOWN subtracts it; a text that is not a
  // number is left as it is. Either way the field gets the focus with all its text
  // selected.
  void OnVScroll(int code);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnAttach(QLineEdit& edit) override;
  void OnDetach(QLineEdit& edit) override;
  // Runs the popup modally; replaceable so that owners and tests can script it.
  virtual int RunPopup(CDlgPopupEdit& dialog);

 private:
  bool wasReadOnly_ = false;
  ValueHandler handler_;
};

// A new edit box with a popup field attached, owned by the edit: what the window class
// "PopupEdit" creates.
QLineEdit* CreatePopupEditControl(QWidget* parent);
