#include "loader/ui/main_dlg.h"

#include <spawn.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "loader/library_version.h"
#include "loader/loader_settings.h"
#include "loader/loader_texts.h"
#include "loader/ui/comm_settings_dlg.h"
#include "loader/ui/options_dlg.h"
#include "platform/paths.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/ui/file_dialog_zm.h"

extern char** environ;

namespace loader {

namespace {

constexpr std::size_t kMaxPath = 260;
constexpr char kProgramName[] = "QuorinLink";

int Ask(QWidget* owner, std::uint32_t text, std::uint32_t caption, std::uint32_t type) {
  PromptRequest request;
  request.text = LoaderText(text);
  request.caption = LoaderText(caption);
  request.type = type;
  request.owner = owner;
  return ShowPrompt(request);
}

void Tell(QWidget* owner, const std::string& text, std::uint32_t caption) {
  PromptRequest request;
  request.text = text;
  request.caption = LoaderText(caption);
  request.type = MB_OK | MB_ICONINFORMATION;
  request.owner = owner;
  ShowPrompt(request);
}

QPushButton* Button(QWidget* parent, const char* text, int id) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("controlId", id);
  return button;
}

}  // namespace

CMainDlg::CMainDlg(QWidget* parent, const LoaderUpgradeInfo& info)
    : LoaderDialogBase(parent, info) {
  char title[300];
  if (info.title)
    std::snprintf(title, sizeof title, "%s (Version:%s)", info.title, VersionTail().c_str());
  else
    std::snprintf(title, sizeof title, LoaderText(kTxtLoaderTitle).c_str(), VersionTail().c_str());
  setWindowTitle(QString::fromUtf8(title));

  auto* group = new QGroupBox("Software upgrade", this);
  files_ = new QComboBox(group);
  files_->setProperty("controlId", 1000);
  browse_ = Button(group, "...", 1001);
  description_ = new QLabel(group);
  description_->setProperty("controlId", 1003);
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel("File:", group), 0, 0);
  grid->addWidget(files_, 0, 1);
  grid->addWidget(browse_, 0, 2);
  grid->addWidget(description_, 1, 0, 1, 3);
  auto* explanation = new QLabel(
      "If the unit does not communicate with the Computer, you may have corrupted configuration "
      "data.\nThe configuration data will be erased if the checkbox below is checked.",
      this);
  eraseConfig_ = new QCheckBox("Erase Configuration Data", this);
  eraseConfig_->setProperty("controlId", 1006);
  loadConfig_ = new QCheckBox("Load Configuration Data", this);
  loadConfig_->setProperty("controlId", 1007);
  loadConfig_->hide();
  readBack_ = new QCheckBox("RS485", this);
  readBack_->setProperty("controlId", 1009);
  update_ = Button(this, "Update", 1037);
  verify_ = Button(this, "Verify", 1038);
  update_->setEnabled(false);
  verify_->setEnabled(false);
  options_ = Button(this, "Options...", 1039);
  comm_ = Button(this, "Init Comm...", 1036);
  auto* about = Button(this, "About...", 57664);
  quit_ = Button(this, "Quit", 2);
  if (info.hostCallback) quit_->setText(QString::fromStdString(LoaderText(kTxtCancel)));

  auto* buttons = new QGridLayout;
  buttons->addWidget(update_, 0, 0);
  buttons->addWidget(verify_, 0, 1);
  buttons->addWidget(options_, 0, 2);
  buttons->addWidget(comm_, 1, 0);
  buttons->addWidget(readBack_, 1, 1);
  buttons->addWidget(about, 1, 2);
  buttons->addWidget(quit_, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(explanation);
  layout->addWidget(eraseConfig_);
  layout->addWidget(loadConfig_);
  layout->addWidget(progress_);
  layout->addLayout(buttons);
  progress_->hide();

  if (info.unitVersion < kReadBackLastVersion) readBack_->setChecked(SysCfg().readBack != 0);
  mru_.Load();
  RefillFiles();

  connect(files_, &QComboBox::activated, this, &CMainDlg::OnSelection);
  connect(browse_, &QPushButton::clicked, this, &CMainDlg::OnBrowse);
  connect(update_, &QPushButton::clicked, this, &CMainDlg::OnUpdate);
  connect(readBack_, &QCheckBox::clicked, this, &CMainDlg::OnReadBack);
  connect(eraseConfig_, &QCheckBox::clicked, this, &CMainDlg::OnEraseConfig);
  connect(options_, &QPushButton::clicked, this, [this] { COptionsDlg(this, SysCfg()).exec(); });
  connect(comm_, &QPushButton::clicked, this,
          [this] { CDlgCommSettings(this, SysCfg(), info_.portNumber).exec(); });
  connect(about, &QPushButton::clicked, this, [this] {
    QMessageBox::about(this, "About QuorinLoader",
                       QString::fromStdString("QuorinLoader\n" + VersionText()));
  });
  connect(quit_, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CMainDlg::RefillFiles() {
  files_->clear();
  for (const std::string& name : mru_.NewestFirst()) files_->addItem(QString::fromStdString(name));
  files_->setCurrentIndex(-1);
}

bool CMainDlg::ShowFile(const std::string& name, RecentFiles recent) {
  description_->clear();
  if (name.empty()) return true;
  try {
    const CodeFileInfo info = ReadCodeFileInfo(name);  // the file must be readable
    (void)info;
    const auto file = codefile::CodeFile::Open(name);
    description_->setText(QString::fromLocal8Bit(file->ReadDescription().c_str()));
    update_->setEnabled(true);
    if (recent == RecentFiles::kAdd && mru_.Add(name)) {
      RefillFiles();
      files_->setCurrentIndex(0);
    }
    return true;
  } catch (const std::exception& error) {
    const IdException* id = dynamic_cast<const IdException*>(&error);
    Tell(this, id ? LoaderText(id->TextId()) : LoaderText(kTxtErrorReadingFile), kTxtError);
    update_->setEnabled(false);
    verify_->setEnabled(false);
    return false;
  }
}

void CMainDlg::OnSelection(int index) {
  const std::string name = files_->itemText(index).toStdString();
  if (!ShowFile(name, RecentFiles::kLeave)) {
    mru_.Remove(name);
    RefillFiles();
  }
}

void CMainDlg::OnBrowse() {
  CFileDialogZm dialog(FileDialogKind::kOpen, "qcf", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       LoaderText(kTxtFileFilter).c_str(), this);
  if (dialog.DoModal() == IDOK) ShowFile(dialog.GetPathName(), RecentFiles::kAdd);
}

void CMainDlg::OnReadBack(bool checked) {
  if (checked && info_.unitVersion >= kReadBackLastVersion &&
      Ask(this, kTxtReadBackQuestion, kTxtWarning, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) !=
          IDYES)
    readBack_->setChecked(false);
}

void CMainDlg::OnEraseConfig(bool checked) {
  loadConfig_->setChecked(false);
  loadConfig_->setVisible(checked);
}

void CMainDlg::SetBusy(bool busy) {
  update_->setVisible(!busy);
  verify_->setVisible(!busy);
  for (QWidget* w : {static_cast<QWidget*>(comm_), static_cast<QWidget*>(options_),
                     static_cast<QWidget*>(readBack_), static_cast<QWidget*>(quit_),
                     static_cast<QWidget*>(browse_), static_cast<QWidget*>(files_),
                     static_cast<QWidget*>(eraseConfig_), static_cast<QWidget*>(loadConfig_)})
    w->setEnabled(!busy);
  progress_->setVisible(busy);
}

void CMainDlg::OnUpdate() {
  const std::string fileName = files_->currentText().left(kMaxPath).toStdString();
  try {
    if (!CheckCodeFile(fileName)) return Tell(this, LoaderText(kTxtInvalidImageFile), kTxtError);
  } catch (const IdException& error) {
    return Tell(this, LoaderText(error.TextId()), kTxtUpgradeError);
  }
  bool loadConfig = false;
  const bool eraseConfig = eraseConfig_->isChecked();
  if (eraseConfig) {
    if (Ask(this, kTxtEraseConfigQuestion, kTxtWarning, MB_YESNO | MB_DEFBUTTON2) != IDYES) {
      eraseConfig_->setChecked(false);
      OnEraseConfig(false);
      return;
    }
    loadConfig = loadConfig_->isChecked();
  }
  CSysCfg& cfg = SysCfg();
  if ((readBack_->isChecked() ? 1 : 0) != cfg.readBack) {
    cfg.readBack = readBack_->isChecked() ? 1 : 0;
    cfg.Save();
  }
  if (info_.hostCallback) {
    if (!info_.hostCallback->StartBootLoader() &&
        Ask(this, kTxtStartBootLoaderQuestion, kTxtErrorUpgrading, MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
      return;
    quit_->setText(QString::fromStdString(LoaderText(kTxtOk)));
  }
  SetBusy(true);
  LoadRequest request;
  request.fileName = fileName;
  request.downloadBoot = cfg.noBootDownload == 0;
  request.portNumber = cfg.comPort;
  request.baudRate = cfg.baudRate;
  request.eraseMask =
      eraseConfig ? cfg.eraseMask | kConfigSectorBit : cfg.eraseMask & ~kConfigSectorBit;
  request.eraseTimeout = cfg.eraseTimeout;
  request.includeConfiguration = loadConfig;
  request.verify = cfg.verify != 0;
  bool cancelled = false;
  const std::string error = Load(request, &cancelled);
  SetBusy(false);
  if (!error.empty() && !cancelled) return Tell(this, error, kTxtUpgradeError);
  if (cancelled) return;
  if (!info_.hostCallback) {
    // The stand-alone loader starts the program beside it.
    const std::filesystem::path program = platform::ProgramDir() / kProgramName;
    std::error_code ec;
    if (std::filesystem::exists(program, ec)) {
      const std::string path = program.string();
      char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
      pid_t pid = 0;
      ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    }
  }
  done(IDCANCEL);
}

void CMainDlg::done(int result) {
  mru_.Store();
  LoaderDialogBase::done(result);
}

}  // namespace loader
