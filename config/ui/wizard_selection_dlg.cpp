#include "config/ui/wizard_selection_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/ui/hmi_dialog_texts.h"
#include "toolkit/ui/control_texts.h"
#include "toolkit/ui/dialog_controls.h"

CWizardSelectionDlg::CWizardSelectionDlg(const std::vector<std::string>& wizardNames,
                                         QWidget* parent)
    : QDialog(parent), names_(wizardNames) {
  SetControlId(this, kDialogId);
  setWindowTitle(HmiDialogText(kWizardSelectionCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(HmiDialogText(kWizardSelectionText), this));

  auto* row = new QHBoxLayout;
  for (int i = 0; i < kWizardButtons; ++i) {
    auto* button = new QPushButton(this);
    const int id = kFirstWizardButtonId + i;
    SetControlId(button, id);
    if (static_cast<std::size_t>(i) < names_.size()) {
      button->setText(QString::fromStdString(names_[static_cast<std::size_t>(i)]));
    } else {
      button->hide();
    }
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    row->addWidget(button);
  }
  layout->addLayout(row);

  auto* cancel = new QPushButton(ControlQText(kTextCancel), this);
  SetControlId(cancel, kIdCancel);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(cancel);
  layout->addLayout(bottom);
}

void CWizardSelectionDlg::OnCommand(int id) {
  if (id < kFirstWizardButtonId || id > kLastCommandId) return;
  position_ = id - kFirstWizardButtonId;
  accept();
}
