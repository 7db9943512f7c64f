/*
 * Lets the popup close only with a number: accept checks the text for being empty, then for being
 * numeric, and each failure shows its own message and returns to the edit.
 */
#include "views/dlg_popup_edit_num.h"

#include <QLineEdit>
#include <optional>

#include "toolkit/prompt.h"
#include "toolkit/ui/control_texts.h"
#include "toolkit/ui/dialog_number_text.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"

CDlgPopupEditNum::CDlgPopupEditNum(QPoint position, const std::string& initialText, QWidget* parent)
    : CDlgPopupEdit(position, QChar(), parent) {
  SetText(initialText);
}

void CDlgPopupEditNum::accept() {
  const std::string text = Edit()->text().toStdString();
  if (text.empty()) {
    MessageBoxText(ControlText(kTextPopupEditCaption), MB_OK | MB_ICONINFORMATION, this);
    Edit()->setFocus();
    return;
  }
  const std::optional<double> number = ParseWindowDouble(text);
  if (!number) {
    MessageBoxText(TableText(kTextEnterNumericValue), MB_OK | MB_ICONINFORMATION, this);
    Edit()->setFocus();
    return;
  }
  // The value is stored before the base class ends the dialog, so it is ready when the caller
  // resumes. A refused text leaves the former value, at first 0.
  value_ = *number;
  CDlgPopupEdit::accept();
}
