#include "loader/ui/unattended_upgrade_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "loader/library_version.h"
#include "loader/loader_settings.h"
#include "loader/loader_texts.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"

namespace loader {

CUnattentedUpgradeDlg::CUnattentedUpgradeDlg(QWidget* parent, const LoaderUpgradeInfo& info)
    : LoaderDialogBase(parent, info) {
  char title[256];
  std::snprintf(title, sizeof title, LoaderText(kTxtUnattendedTitle).c_str(),
                VersionTail().c_str());
  setWindowTitle(title);
  file_ = new QLineEdit(QString::fromUtf8(info.fileName ? info.fileName : ""), this);
  file_->setReadOnly(true);
  file_->setProperty("controlId", 1008);
  eraseConfig_ = new QCheckBox("Erase Configuration Data", this);
  eraseConfig_->setChecked(info.eraseConfiguration != 0);
  eraseConfig_->setEnabled(false);
  eraseConfig_->setProperty("controlId", 1006);
  auto* form = new QFormLayout;
  form->addRow("File:", file_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(eraseConfig_);
  layout->addWidget(progress_);
  QTimer::singleShot(0, this, [this] { OnLoad(); });
}

void CUnattentedUpgradeDlg::OnLoad() {
  const std::string fileName = file_->text().left(260).toStdString();
  const auto fail = [this](const std::string& text) {
    PromptRequest request;
    request.text = text;
    request.caption = LoaderText(kTxtErrorUpgrading);
    request.type = MB_OK | MB_ICONINFORMATION;
    ShowPrompt(request);
    done(IDCANCEL);
  };
  try {
    if (!CheckCodeFile(fileName)) return fail(LoaderText(kTxtInvalidImageFile));
  } catch (const IdException& error) {
    return fail(LoaderText(error.TextId()));
  }
  if (info_.hostCallback && !info_.hostCallback->StartBootLoader())
    return fail(LoaderText(kTxtUnableToStartBootLoader));
  const CSysCfg& cfg = SysCfg();
  LoadRequest request;
  request.fileName = fileName;
  request.downloadBoot = cfg.noBootDownload == 0;
  request.portNumber = cfg.comPort;
  request.baudRate = info_.baudRate;
  request.eraseMask = eraseConfig_->isChecked() ? cfg.eraseMask | kConfigSectorBit
                                                : cfg.eraseMask & ~kConfigSectorBit;
  request.eraseTimeout = cfg.eraseTimeout;
  request.includeConfiguration = false;
  request.verify = info_.verify != 0;
  bool cancelled = false;
  const std::string error = Load(request, &cancelled);
  if (cancelled) return done(IDCANCEL);
  if (!error.empty()) return fail(error);
  done(IDOK);
}

}  // namespace loader
