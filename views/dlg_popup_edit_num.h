// CDlgPopupEditNum: the "Please enter a value" popup that asks for one number; it stays
// open until the text is a complete decimal number.
#pragma once

#include <QPoint>
#include <string>

#include "toolkit/ui/dlg_popup_edit.h"

class CDlgPopupEditNum : public CDlgPopupEdit {
  Q_OBJECT

 public:
  // `position`: the screen point of the dialog's top-left corner; the box starts with
  // `initialText`.
  explicit CDlgPopupEditNum(QPoint position, const std::string& initialText = {},
                            QWidget* parent = nullptr);

  // The number entered, after IDOK.
  double Value() const { return value_; }

  // OK: an empty box or trailing characters after the number keep the dialog open with a
  // message; a complete number is kept and the dialog ends with IDOK.
  void accept() override;

 private:
  double value_ = 0;
};
