#include "toolkit/ui/sheet_buttons.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QTabWidget>

#include "toolkit/ui/dialog_controls.h"

namespace {

QPushButton* FindOkButton(QWidget* sheet) {
  if (auto* ok = FindControlAs<QPushButton>(sheet, kIdOk)) return ok;
  for (QDialogButtonBox* box : sheet->findChildren<QDialogButtonBox*>()) {
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) return ok;
  }
  return nullptr;
}

QPushButton* FindCancelButton(QWidget* sheet) {
  if (auto* cancel = FindControlAs<QPushButton>(sheet, kIdCancel)) return cancel;
  for (QDialogButtonBox* box : sheet->findChildren<QDialogButtonBox*>()) {
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) return cancel;
  }
  return nullptr;
}

// The box layout that holds `widget` directly, and its index there.
QBoxLayout* RowOf(QWidget* widget, int& index) {
  QWidget* parent = widget->parentWidget();
  if (!parent || !parent->layout()) return nullptr;
  QList<QLayout*> layouts = parent->layout()->findChildren<QLayout*>();
  layouts.prepend(parent->layout());
  for (QLayout* layout : layouts) {
    auto* row = qobject_cast<QBoxLayout*>(layout);
    if (row && (index = row->indexOf(widget)) >= 0) return row;
  }
  return nullptr;
}

}  // namespace

std::vector<QPushButton*> AddSheetButtons(QWidget* sheet, std::span<const SheetButton> buttons) {
  std::vector<QPushButton*> created;
  QPushButton* ok = sheet ? FindOkButton(sheet) : nullptr;
  if (!ok) return created;
  QPushButton* cancel = FindCancelButton(sheet);
  auto* box = qobject_cast<QDialogButtonBox*>(ok->parentWidget());
  int okIndex = -1;
  QBoxLayout* row = box ? nullptr : RowOf(ok, okIndex);
  int rowIndex = 0;  // the new buttons start the row, at its left

  // Placement by hand: from the tab widget's left edge, in OK's row.
  auto* tabs = sheet->findChild<QTabWidget*>();
  int x = tabs ? tabs->mapTo(ok->parentWidget(), QPoint(0, 0)).x() : 0;
  const int gap = cancel && cancel->parentWidget() == ok->parentWidget()
                      ? std::abs(cancel->x() - ok->x()) - ok->width()
                      : 6;

  // In the tab order the buttons go between OK and whatever came before it.
  QWidget* previous = ok->previousInFocusChain();
  for (const SheetButton& description : buttons) {
    auto* button = new QPushButton(QString::fromStdString(description.text.Resolve()),
                                   ok->parentWidget());
    SetControlId(button, description.id);
    button->setFont(sheet->font());
    button->setAutoDefault(false);
    button->setEnabled((description.style & WS_DISABLED) == 0);
    const int width = description.width > 0 ? description.width : ok->width();
    if (box) {
      button->setMinimumWidth(width);
      box->addButton(button, QDialogButtonBox::ActionRole);
    } else if (row) {
      button->setMinimumWidth(width);
      row->insertWidget(rowIndex++, button);
    } else {
      button->setGeometry(x, ok->y(), width, ok->height());
      x += width + std::max(0, gap);
    }
    button->show();
    QWidget::setTabOrder(previous, button);
    previous = button;
    created.push_back(button);
  }
  QWidget::setTabOrder(previous, ok);
  return created;
}
