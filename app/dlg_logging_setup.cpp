#include "app/dlg_logging_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/logging_text_ids.h"
#include "app/run_data_logger.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_ok_cancel.h"
#include "toolkit/ui/zm_set_dir.h"

namespace {

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

constexpr char kLoggingFolderKey[] = "LoggingFileDir";

std::optional<std::string> BrowseForFolder(QWidget* parent) {
  // The browser opens in the folder remembered for the logs; the folder chosen goes into
  // the directory box only, and is not remembered when the browser closes.
  CZmSetDir remembered(kLoggingFolderKey, FolderMemory::kForget);
  const QString folder = QFileDialog::getExistingDirectory(
      parent, QString(), QString::fromStdString(CurrentDialogFolder()), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  std::string chosen = folder.toStdString();
  SetCurrentDialogFolder(chosen);
  return chosen;
}

}  // namespace

CDlgLoggingSetup::CDlgLoggingSetup(QWidget* parent, CSysSettings* settings,
                                   FolderChooser chooseFolder)
    : QDialog(parent),
      CZmWinDataExchange(this),
      settings_(settings ? settings : &GetSysSettings()),
      chooseFolder_(chooseFolder ? std::move(chooseFolder) : FolderChooser(&BrowseForFolder)) {
  SetControlId(this, kDialogId);
  setWindowTitle(Text(kTextLoggingSetupCaption));

  auto* layout = new QVBoxLayout(this);
  auto* enable = new QCheckBox(Text(kTextLoggingEnable), this);
  SetControlId(enable, kEnable);
  layout->addWidget(enable);

  auto* grid = new QGridLayout;
  auto* interval = new QLineEdit(this);
  SetControlId(interval, kInterval);
  grid->addWidget(new QLabel(Text(kTextLoggingInterval), this), 0, 0);
  grid->addWidget(interval, 0, 1);
  grid->addWidget(new QLabel(Text(kTextLoggingIntervalUnit), this), 0, 2);
  auto* directory = new QLineEdit(this);
  SetControlId(directory, kDirectory);
  directory->setMinimumWidth(280);
  auto* browse = new QPushButton(Text(kTextLoggingBrowse), this);
  SetControlId(browse, kBrowse);
  browse->setAutoDefault(false);
  grid->addWidget(new QLabel(Text(kTextLoggingDirectory), this), 1, 0);
  grid->addWidget(directory, 1, 1);
  grid->addWidget(browse, 1, 2);
  layout->addLayout(grid);
  connect(browse, &QPushButton::clicked, this, &CDlgLoggingSetup::Browse);

  AddOkCancelButtons(this, layout);

  DdxCheck(kEnable, settings_->logEnable, DdxDirection::kToControls);
  DdxInt(kInterval, settings_->logInterval, DdxDirection::kToControls);
  DdxText(kDirectory, settings_->logDirectory, DdxDirection::kToControls);
}

void CDlgLoggingSetup::Browse() {
  if (std::optional<std::string> folder = chooseFolder_(this))
    DdxText(kDirectory, *folder, DdxDirection::kToControls);
}

void CDlgLoggingSetup::accept() {
  // The controls are read into copies: a refused value must not reach the settings, which
  // the running logger and a later save would take up.
  std::int32_t enable = settings_->logEnable;
  std::int32_t interval = settings_->logInterval;
  std::string directory = settings_->logDirectory;
  if (!DdxCheck(kEnable, enable, DdxDirection::kFromControls) ||
      !DdxInt(kInterval, interval, DdxDirection::kFromControls) ||
      !DdxText(kDirectory, directory, DdxDirection::kFromControls))
    return;
  if (enable != 0) {
    if (interval < 0 || interval > kMaxInterval) {
      MessageBoxById(kTextInvalidLoggingInterval, MB_OK, this);
      FocusFailedControl(kInterval, FailureSound::kSilent);
      return;
    }
    if (directory.empty()) {
      MessageBoxById(kTextMissingLoggingDirectory, MB_OK, this);
      FocusFailedControl(kDirectory, FailureSound::kSilent);
      return;
    }
  }
  settings_->logEnable = enable;
  settings_->logInterval = interval;
  settings_->logDirectory = std::move(directory);
  settings_->SaveToRegistry();
  if (settings_ == &GetSysSettings()) {
    CRunDataLogger& logger = GetRunDataLogger();
    logger.SetSettings(LoggingSettings::From(*settings_, logger.Settings()->highSpeed));
  }
  QDialog::accept();
}

int RunLoggingSetup() {
  CDlgLoggingSetup dialog(QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
