// Controls of a dialog by control id: every control of a dialog carries its id in the
// dynamic property "controlId", so code that works by control id finds it again.
#pragma once

#include <QWidget>
#include <unordered_map>
#include <vector>

inline constexpr char kControlIdProperty[] = "controlId";

// Standard command ids, as the dialogs' OK and Cancel buttons carry them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

void SetControlId(QWidget* control, int id);
// The control's id; 0 when it has none.
int ControlId(const QWidget* control);

// The first control below the dialog with this id, searched depth first in child order.
// Controls of other windows that the dialog owns (child dialogs) are not searched.
QWidget* FindControl(const QWidget* dialog, int id);

template <typename T>
T* FindControlAs(const QWidget* dialog, int id) {
  return qobject_cast<T*>(FindControl(dialog, id));
}

// The dialog's controls in child order, parents before their children: the search goes
// into plain containers (QWidget, QFrame, QGroupBox and the pages of a QStackedWidget or
// QTabWidget) but not into the parts a control is made of (the line edit of a combo box,
// the viewport of a list).
std::vector<QWidget*> DialogControls(const QWidget* dialog);

// The controls of a dialog by id, found in one walk of its widgets, for code that sets
// many controls of one dialog at a time (reading an id costs a property lookup per widget
// walked). Find answers what FindControl would have when the index was made.
class ControlIndex {
 public:
  explicit ControlIndex(const QWidget* dialog);
  QWidget* Find(int id) const;

 private:
  std::unordered_map<int, QWidget*> controls_;
};
