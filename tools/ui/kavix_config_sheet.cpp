#include "tools/ui/kavix_config_sheet.h"

#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <ctime>
#include <stdexcept>

#include "config/ole_date.h"
#include "platform/paths.h"
#include "toolkit/prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/rich_edit_dialog.h"
#include "toolkit/ui/zm_set_dir.h"
#include "views/ctrl_panel_save.h"

namespace {

constexpr std::uint32_t kKavixFirmware = 2008u << 16 | 524u;
constexpr const char* kOverrideText = "Kavix Init";
constexpr const char* kKavixFilter =
    "Kavix Initialization File (*.kavixini)|*.kavixini|All Files (*.*)|*.*|";
constexpr const char* kKavixExtension = ".kavixini";
constexpr const char* kCsvFilter = "Comma Separated Value Files (*.csv)|*.csv|All Files (*.*)|*.*|";
constexpr const char* kPidConfigurationFilter =
    "PID Configuration File (*.csv)|*.csv|All Files (*.*)|*.*|";
constexpr const char* kCsvExtension = ".csv";
constexpr const char* kExportFolderKey = "SnapshotExport";
constexpr const char* kDownloadingText = "Downloading files...";
constexpr const char* kInstructionsTitle = "Kavix Initialization Instuctions";
constexpr const char* kInstructionsDocument = "RTF_KAVIX_INIT";
enum PageId { kPage1 = 0, kPage2 = 1, kPage3 = 2 };

// The path the operator picks in the program's file dialog; empty when cancelled.
std::string AskForPath(FileDialogKind kind, const char* extension, const char* filter,
                       QWidget* parent) {
  CFileDialogZm dialog(kind, extension, nullptr,
                       kind == FileDialogKind::kOpen ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST
                                                     : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter, parent);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}

// Writes a text export whole or not at all; the box tells a failure.
bool WriteExport(const std::string& path, const std::string& text, QWidget* parent) {
  if (platform::WriteFileAtomically(path, text)) return true;
  MessageBoxText(kKavixWriteError, MB_OK | MB_ICONEXCLAMATION, parent);
  return false;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

void Box(const std::string& text, std::uint32_t type, QWidget* owner) {
  MessageBoxText(text, type, owner);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
CKavixConfigSheet::CKavixConfigSheet(CTargetDataMgr& target, Mode mode, QWidget* parent)
    : QWizard(parent),
      CQuorinStatusBarOveride(kOverrideText),
      target_(target),
      unattended_(mode == Mode::kUnattended),
      control_(target) {
  if (!target.IsUnitValid()) throw std::runtime_error(kKavixNoUnitText);
  if (target.GetUnitInfo().FirmwareDate() < kKavixFirmware)
    throw std::runtime_error(kKavixOldFirmwareText);
  setWindowTitle("Kavix Auto-initialization");
  setWizardStyle(QWizard::ModernStyle);
  setOption(QWizard::NoBackButtonOnStartPage);
  setPage(kPage1, new CKavixConfigPage1(*this));
  setPage(kPage2, new CKavixConfigPage2(*this));
  setPage(kPage3, new CKavixConfigPage3(*this));
}

CKavixConfigSheet::~CKavixConfigSheet() {
  // The run's page gives the output back through control_, so it goes first.
  for (int id : pageIds()) {
    QWizardPage* gone = page(id);
    removePage(id);
    delete gone;
  }
}

void CKavixConfigSheet::reject() {
  if (auto* run = qobject_cast<CKavixConfigPage3*>(page(kPage3))) run->StopRun();
  QWizard::reject();
}

bool CKavixConfigSheet::Download(const KavixInitRecord& record) {
  // The small window closes (and goes) by itself once the download has answered.
  auto* wait = new CPleaseWait(0, this);
  wait->SetText(kDownloadingText);
  const bool done = control_.DownloadRecord(record);
  wait->CloseAfterDelay();
  if (done) return true;
  Box(kKavixDownloadFailedText, MB_OK | MB_ICONEXCLAMATION, this);
  return false;
}

bool CKavixConfigSheet::SaveFile(const KavixInitRecord& record, std::string path) {
  if (path.empty()) path = AskForPath(FileDialogKind::kSave, kKavixExtension, kKavixFilter, this);
  if (path.empty()) return false;
  const std::string error = SaveKavixFile(path, record);
  if (error.empty()) return true;
  Box(error, MB_OK | MB_ICONEXCLAMATION, this);
  return false;
}

bool CKavixConfigSheet::LoadFile(std::string path) {
  if (path.empty()) path = AskForPath(FileDialogKind::kOpen, kKavixExtension, kKavixFilter, this);
  if (path.empty()) return false;
  std::string error;
  const std::optional<KavixInitRecord> record = LoadKavixFile(path, error);
  if (!record) {
    Box(error, MB_OK | MB_ICONEXCLAMATION, this);
    return false;
  }
  if (!Download(*record)) return false;
  Box(kKavixDownloadedText, MB_OK | MB_ICONINFORMATION, this);
  accept();
  return true;
}

// ---------------------------------------------------------------------------------------------
CKavixConfigPage1::CKavixConfigPage1(CKavixConfigSheet& sheet) : sheet_(sheet) {
  setTitle("Kavix Auto-initialization - Step 1");
  setSubTitle("**** Please read carefully the text below ****");
  auto* intro = new QLabel(
      "This Wizard will initialize the Kavix.\nPlease click the 'Instructions' button for "
      "important information. ");
  intro->setWordWrap(true);
  lastRun_ = new QLabel;
  enable_ = new QCheckBox("Kavix Enable");
  auto* load = new QPushButton("Load Initialization Data...");
  auto* instructions = new QPushButton("Instructions...");
  connect(enable_, &QCheckBox::clicked, this, &CKavixConfigPage1::OnEnableClicked);
  connect(load, &QPushButton::clicked, this, [this] { sheet_.LoadFile(); });
  connect(instructions, &QPushButton::clicked, this, [this] {
    CRichEditDialog dialog(kInstructionsTitle, kInstructionsDocument, this);
    dialog.exec();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(instructions, 0, Qt::AlignLeft);
  layout->addWidget(lastRun_);
  layout->addWidget(enable_);
  layout->addStretch();
  layout->addWidget(new QLabel(
      "A previously saved initialization file may be loaded by pressing the button below"));
  layout->addWidget(load, 0, Qt::AlignLeft);
}

void CKavixConfigPage1::initializePage() {
  const FlashFileRecordPtr record = sheet_.Target().KavixCfgRecord();
  const std::optional<KavixInitRecord> kavix =
      record ? std::optional<KavixInitRecord>(KavixInitRecord(std::span<const std::uint8_t>(
                   FileRecordPayload(record.get()), FileRecordPayloadBytes(record.get()))))
             : std::nullopt;
  if (sheet_.Unattended()) {
    // Nothing is written: the run that follows enables it.
    if (!kavix || !kavix->Enabled()) enable_->setChecked(true);
    QTimer::singleShot(0, &sheet_, &QWizard::next);
    return;
  }
  hasRecord_ = kavix.has_value();
  enable_->setEnabled(hasRecord_);
  enable_->setChecked(kavix && kavix->Enabled());
  lastRun_->clear();
  if (kavix) {
    if (const std::optional<std::tm> when = TimeFromOleDate(kavix->OleDate())) {
      char text[32];
      std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &*when);
      lastRun_->setText(QString("Last Initialization run on %1").arg(text));
    }
  }
  setFinalPage(hasRecord_ && !enable_->isChecked());
}

// Without a record there is nothing to switch: the run is the way on. With one, the box
// decides: Finish when Kavix is off.
int CKavixConfigPage1::nextId() const { return !hasRecord_ || enable_->isChecked() ? kPage2 : -1; }

void CKavixConfigPage1::OnEnableClicked() {
  const FlashFileRecordPtr record = sheet_.Target().KavixCfgRecord();
  if (!record) {
    // The record went since the page was shown: nothing to switch.
    hasRecord_ = false;
    enable_->setEnabled(false);
    enable_->setChecked(false);
  } else {
    KavixInitRecord kavix(std::span<const std::uint8_t>(FileRecordPayload(record.get()),
                                                        FileRecordPayloadBytes(record.get())));
    if (kavix.Enabled() != enable_->isChecked()) {
      kavix.SetEnabled(enable_->isChecked());
      sheet_.Download(kavix);
    }
  }
  setFinalPage(hasRecord_ && !enable_->isChecked());
  emit completeChanged();
}

// ---------------------------------------------------------------------------------------------
CKavixConfigPage2::CKavixConfigPage2(CKavixConfigSheet& sheet) : sheet_(sheet) {
  setTitle("Kavix Auto-initialization - Step 2");
  setSubTitle("Press Next if you are ready to proceed");
  auto* warning = new QLabel(
      "WARNING!\nThis process will initiate flow under autonomous control\nup to the maximum "
      "configured flow rate");
  QFont font("Arial");
  font.setPixelSize(16);
  font.setBold(true);
  warning->setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(warning);
  layout->addStretch();
}

void CKavixConfigPage2::initializePage() {
  if (sheet_.Unattended()) QTimer::singleShot(0, &sheet_, &QWizard::next);
}

// ---------------------------------------------------------------------------------------------
CKavixConfigPage3::CKavixConfigPage3(CKavixConfigSheet& sheet)
    : sheet_(sheet), outputs_(sheet.Control(), *this), run_(outputs_) {
  setTitle("Kavix Auto-initialization - Step 3");
  setSubTitle("Running auto-initialization. Press Back to cancel operation.");
  status_ = new QLabel;
  status_->setAutoFillBackground(true);
  status_->setWordWrap(true);
  progress_ = new QProgressBar;
  progress_->setRange(0, 1000);
  output_ = new QLabel;
  export_ = new QPushButton("Export to csv...");
  save_ = new QPushButton("Save Initialization Data...");
  export_->setEnabled(false);
  save_->setEnabled(false);
  connect(export_, &QPushButton::clicked, this, [this] { ExportPoints(); });
  connect(save_, &QPushButton::clicked, this, [this] {
    sheet_.SaveFile(KavixInitRecord::FromPoints(run_.Points(), CurrentOleDate()));
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(progress_);
  layout->addWidget(output_);
  layout->addStretch();
  layout->addWidget(export_, 0, Qt::AlignLeft);
  layout->addWidget(new QLabel(
      "The Kavix initialization data may be saved to a file by clicking the button below"));
  layout->addWidget(save_, 0, Qt::AlignLeft);
  sheet_.Target().AddTap(this);
}

CKavixConfigPage3::~CKavixConfigPage3() {
  sheet_.Target().RemoveTap(this);
  if (run_.Phase() != KavixPhase::kIdle && run_.Phase() != KavixPhase::kDone) run_.Stop();
}

void CKavixConfigPage3::initializePage() {
  export_->setEnabled(false);
  save_->setEnabled(false);
  output_->clear();
  if (const std::optional<std::string> error = sheet_.Control().Prepare()) {
    ShowStatus(*error, KavixStatusColour::kRed);
    return;
  }
  run_.Start(sheet_.Control().Ceiling(), sheet_.Control().LowFlowCutoff());
  emit completeChanged();
}

void CKavixConfigPage3::cleanupPage() { StopRun(); }

void CKavixConfigPage3::StopRun() {
  if (run_.Phase() == KavixPhase::kSettling || run_.Phase() == KavixPhase::kCollecting) run_.Stop();
}

bool CKavixConfigPage3::isComplete() const {
  const std::optional<KavixRunResult> result = run_.Result();
  return result && !result->error;
}

bool CKavixConfigPage3::validatePage() {
  const std::optional<KavixRunResult> result = run_.Result();
  if (!result || result->error) return false;
  if (!sheet_.Unattended() && !run_.Warning().empty() &&
      MessageBoxText(kKavixDownloadAnywayText, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, this) !=
          IDYES)
    return false;
  if (!sheet_.Download(KavixInitRecord::FromPoints(run_.Points(), CurrentOleDate()))) return false;
  if (!sheet_.Unattended()) MessageBoxText(kKavixDownloadedText, MB_OK | MB_ICONINFORMATION, this);
  return true;
}

bool CKavixConfigPage3::ExportPoints(std::string path) {
  if (path.empty()) {
    const CZmSetDir folder(kExportFolderKey, FolderMemory::kRemember);
    path = AskForPath(FileDialogKind::kSave, kCsvExtension, kCsvFilter, this);
  }
  if (path.empty()) return false;
  return WriteExport(path, KavixPointsCsv(run_.Points()), this);
}

void CKavixConfigPage3::ShowStatus(const std::string& text, KavixStatusColour colour) {
  QMetaObject::invokeMethod(
      this,
      [this, text = Q(text), colour] {
        status_->setText(text);
        QPalette palette = status_->palette();
        palette.setColor(QPalette::Window, colour == KavixStatusColour::kRed ? QColor(255, 0, 0)
                                           : colour == KavixStatusColour::kYellow
                                               ? QColor(255, 255, 0)
                                               : QColor(Qt::transparent));
        status_->setPalette(palette);
      },
      Qt::QueuedConnection);
}

void CKavixConfigPage3::ShowOutputCode(std::uint16_t code) {
  QMetaObject::invokeMethod(
      this, [this, code] { output_->setText(QString("DAC: %1").arg(code)); }, Qt::QueuedConnection);
}

void CKavixConfigPage3::ShowProgress(int position) {
  QMetaObject::invokeMethod(
      this, [this, position] { progress_->setValue(position); }, Qt::QueuedConnection);
}

void CKavixConfigPage3::Finished(bool error) {
  QMetaObject::invokeMethod(
      this,
      [this, error] {
        export_->setEnabled(true);
        save_->setEnabled(true);
        emit completeChanged();
        if (!error && sheet_.Unattended()) sheet_.button(QWizard::FinishButton)->click();
      },
      Qt::QueuedConnection);
}

bool CKavixConfigPage3::OnHistData(std::span<const float> values) {
  return run_.OnHistoryBlock(values.data(), static_cast<int>(values.size()));
}

// ---------------------------------------------------------------------------------------------
bool ExportKavixPidConfiguration(const KavixInitRecord& record, std::string path, QWidget* parent) {
  if (path.empty())
    path = AskForPath(FileDialogKind::kSave, kCsvExtension, kPidConfigurationFilter, parent);
  if (path.empty()) return false;
  return WriteExport(path, KavixPidConfigurationCsv(record), parent);
}

int RunKavixWizard(int mode, QWidget* parent) {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) throw std::runtime_error(kKavixNoUnitText);
  CKavixConfigSheet sheet(
      *target,
      mode == 1 ? CKavixConfigSheet::Mode::kUnattended : CKavixConfigSheet::Mode::kInteractive,
      parent);
  return sheet.exec() == QDialog::Accepted ? 1 : 0;
}
