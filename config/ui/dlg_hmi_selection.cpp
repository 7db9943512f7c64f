#include "config/ui/dlg_hmi_selection.h"

#include <QCheckBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "config/ui/hmi_dialog_texts.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_ok_cancel.h"

CDlgHmiSelection::CDlgHmiSelection(const std::vector<std::string>& names, QWidget* parent)
    : QDialog(parent) {
  SetControlId(this, kDialogId);
  setWindowTitle(HmiDialogText(kEditorSelectionCaption));
  list_ = new QListWidget(this);
  SetControlId(list_, kListId);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const std::string& name : names) list_->addItem(QString::fromStdString(name));
  if (list_->count() > 0) list_->setCurrentRow(0);

  setAsDefaultBox_ = new QCheckBox(HmiDialogText(kSetAsDefaultText), this);
  SetControlId(setAsDefaultBox_, kSetAsDefaultId);
  setAsDefaultBox_->setChecked(false);
  setAsDefaultBox_->hide();  // the default editor is stored but not used for the choice

  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Choose(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(setAsDefaultBox_);
  AddOkCancelButtons(this, layout, [this] { Choose(); });
  resize(348, 176);  // 232 by 108 dialog units
}

void CDlgHmiSelection::Choose() {
  position_ = list_->currentRow();
  setAsDefault_ = setAsDefaultBox_->isChecked();
  accept();
}
