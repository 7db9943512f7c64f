// The OK and Cancel row of the program's own dialogs: the texts of the string table, the
// standard control ids, OK the default button, wired to the dialog's accept and reject.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <functional>

// Adds the row at the end of `layout`. OK runs `onOk` when given (a dialog that takes its
// choice before it closes), else the dialog's accept().
QDialogButtonBox* AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout,
                                     std::function<void()> onOk = {});
