// CDlgPopupEdit: the small modal "Please enter a value" dialog that a popup field opens
// just below itself (edit 1101, OK 1, Cancel 2).
#pragma once

#include <QChar>
#include <QDialog>
#include <QPoint>
#include <string>

class QLineEdit;

class CDlgPopupEdit : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdd = 208;
  static constexpr int kIdEdit = 1101;

  // `position`: the screen point for the dialog's top-left corner. With an initial
  // character the box starts with that character alone (as if it had been typed into an
  // empty box); without one (QChar()) it starts with the text given by SetText.
  explicit CDlgPopupEdit(QPoint position, QChar initial = QChar(), QWidget* parent = nullptr);

  void SetText(const std::string& text);
  // The text being edited; after IDOK the text the operator entered.
  const std::string& Text() const { return text_; }

  // Runs the dialog modally over `parent`: IDOK or IDCANCEL.
  int DoModal(QWidget* parent);

  QLineEdit* Edit() const { return edit_; }
  QPoint Position() const { return position_; }

  // Where the dialog goes: its top-left at `position`, moved only as far as needed to
  // keep all of it on the screen `available`.
  static QPoint PlaceOnScreen(QPoint position, QSize size, const QRect& available);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edit_;
  QPoint position_;
  QChar initial_;
  std::string text_;
};
