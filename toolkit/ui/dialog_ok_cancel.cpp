#include "toolkit/ui/dialog_ok_cancel.h"

#include <QPushButton>
#include <utility>

#include "toolkit/ui/control_texts.h"
#include "toolkit/ui/dialog_controls.h"

QDialogButtonBox* AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout,
                                     std::function<void()> onOk) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(ControlQText(kTextOk), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(ControlQText(kTextCancel), QDialogButtonBox::RejectRole);
  SetControlId(ok, kIdOk);
  SetControlId(cancel, kIdCancel);
  ok->setDefault(true);
  // Through the virtual slots, so that a dialog's own accept() checks its input first.
  if (!onOk) onOk = [dialog] { dialog->accept(); };
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(onOk));
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->reject(); });
  layout->addWidget(buttons);
  return buttons;
}
