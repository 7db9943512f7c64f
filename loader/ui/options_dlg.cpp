#include "loader/ui/options_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace loader {

namespace {
constexpr const char* kSectorTexts[5] = {
    "Sector A: (3F6000-3F7FFF)", "Sector B: (3F4000-3F5FFF) Cfg Data", "Sector C: (3F0000-3F3FFF)",
    "Sector D: (3EC000-3EFFF)", "Sector E: (3E8000-3EBFFF)"};
constexpr int kMinTimeout = 100, kMaxTimeout = 5000;
}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent, CSysCfg& cfg) : QDialog(parent), cfg_(cfg) {
  setWindowTitle("QuorinLoader Options");
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 5; ++i) {
    sectors_[i] = new QCheckBox(kSectorTexts[i], this);
    sectors_[i]->setProperty("controlId", 10001 + i);
    sectors_[i]->setChecked(i != 1 && (cfg.eraseMask & (1u << i)));
    layout->addWidget(sectors_[i]);
  }
  sectors_[1]->setEnabled(false);  // the configuration sector is erased from the main dialog
  verify_ = new QCheckBox("Verify after programming", this);
  verify_->setProperty("controlId", 1038);
  verify_->setChecked(cfg.verify != 0);
  layout->addWidget(verify_);
  auto* row = new QHBoxLayout;
  auto* timeoutLabel = new QLabel("Timeout After Quorin Restart:", this);
  timeout_ = new QLineEdit(QString::number(cfg.startTimeout), this);
  timeout_->setProperty("controlId", 1008);
  auto* ms = new QLabel("ms", this);
  row->addWidget(timeoutLabel);
  row->addWidget(timeout_);
  row->addWidget(ms);
  layout->addLayout(row);
  for (QWidget* w : {static_cast<QWidget*>(timeoutLabel), static_cast<QWidget*>(timeout_),
                     static_cast<QWidget*>(ms)})
    w->hide();
  layout->addWidget(new QLabel("*** This option should normaly be unchecked ***", this));
  noBootDownload_ = new QCheckBox("Disable Bootloader Download", this);
  noBootDownload_->setProperty("controlId", 1041);
  noBootDownload_->setChecked(cfg.noBootDownload != 0);
  layout->addWidget(noBootDownload_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* defaults = buttons->addButton("Defaults", QDialogButtonBox::ResetRole);
  defaults->setProperty("controlId", 1004);
  connect(defaults, &QPushButton::clicked, this, [this] { Defaults(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);
  layout->addWidget(buttons);
}

void COptionsDlg::Defaults() {
  for (int i = 0; i < 5; ++i) sectors_[i]->setChecked(i != 1 && (kDefaultEraseMask & (1u << i)));
  timeout_->setText("800");
}

void COptionsDlg::accept() {
  bool ok = false;
  const int timeout = timeout_->text().toInt(&ok);
  if (!ok || timeout < kMinTimeout || timeout > kMaxTimeout) {
    QApplication::beep();
    timeout_->setFocus();
    return;
  }
  std::uint32_t mask = 0;
  for (int i = 0; i < 5; ++i)
    if (sectors_[i]->isChecked()) mask |= 1u << i;
  cfg_.eraseMask = mask;
  cfg_.verify = verify_->isChecked() ? 1 : 0;
  cfg_.startTimeout = timeout;
  cfg_.noBootDownload = noBootDownload_->isChecked() ? 1 : 0;
  cfg_.Save();
  QDialog::accept();
}

}  // namespace loader
