#include "toolkit/ui/sheet_buttons.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QTabWidget>

#include "toolkit/ui/dialog_controls.h"

namespace {

// The sheet's button with this command id, or the button box's standard button.
QPushButton* FindSheetButton(QWidget* sheet, int id, QDialogButtonBox::StandardButton which) {
  if (auto* button = FindControlAs<QPushButton>(sheet, id)) return button;
  for (QDialogButtonBox* box : sheet->findChildren<QDialogButtonBox*>()) {
    if (QPushButton* button = box->button(which)) return button;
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
  QPushButton* ok = sheet ? FindSheetButton(sheet, kIdOk, QDialogButtonBox::Ok) : nullptr;
  if (!ok) return created;
  QPushButton* cancel = FindSheetButton(sheet, kIdCancel, QDialogButtonBox::Cancel);

  // The row of OK: the button box it sits in, or OK itself. In a horizontal layout the new
  // buttons start that row; in a vertical one the row becomes a horizontal layout of its
  // own with the new buttons at its left.
  auto* box = qobject_cast<QDialogButtonBox*>(ok->parentWidget());
  QWidget* anchor = box ? static_cast<QWidget*>(box) : ok;
  QWidget* rowParent = anchor->parentWidget();
  int anchorIndex = -1;
  QBoxLayout* row = RowOf(anchor, anchorIndex);
  if (row && (row->direction() == QBoxLayout::TopToBottom ||
              row->direction() == QBoxLayout::BottomToTop)) {
    auto* line = new QHBoxLayout;
    row->removeWidget(anchor);
    row->insertLayout(anchorIndex, line);
    line->addWidget(anchor);
    row = line;
  }
  int rowIndex = 0;

  // Placement by hand: from the tab widget's left edge, in OK's row.
  auto* tabs = sheet->findChild<QTabWidget*>();
  int x = tabs ? rowParent->mapFrom(sheet, tabs->mapTo(sheet, QPoint(0, 0))).x() : 0;
  const int gap = cancel && cancel->parentWidget() == ok->parentWidget()
                      ? std::abs(cancel->x() - ok->x()) - ok->width()
                      : 6;

  // In the tab order the buttons go between OK and whatever came before it.
  QWidget* previous = ok->previousInFocusChain();
  for (const SheetButton& description : buttons) {
    auto* button = new QPushButton(QString::fromStdString(description.text.Resolve()), rowParent);
    SetControlId(button, description.id);
    button->setFont(sheet->font());
    button->setAutoDefault(false);
    button->setEnabled((description.style & WS_DISABLED) == 0);
    const int width = description.width > 0 ? description.width : ok->width();
    if (row) {
      button->setMinimumWidth(width);
      row->insertWidget(rowIndex++, button);
    } else if (box) {
      button->setMinimumWidth(width);
      box->addButton(button, QDialogButtonBox::ActionRole);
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
