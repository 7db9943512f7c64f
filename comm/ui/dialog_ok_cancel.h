// The OK and Cancel row of the program's own dialogs: the texts of the string table, the
// standard control ids, OK the default button, wired to the dialog's accept and reject.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>

QDialogButtonBox* AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout);
