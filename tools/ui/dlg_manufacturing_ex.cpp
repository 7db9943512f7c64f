#include "tools/ui/dlg_manufacturing_ex.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "comm/target_data_mgr.h"
#include "comm/target_data_services.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/zm_set_dir.h"
#include "toolkit/ui_hooks.h"
#include "toolkit/zm_thread.h"
#include "tools/manufacturing_profile.h"
#include "tools/manufacturing_texts.h"
#include "tools/ui/dlg_self_test.h"

namespace {

constexpr const char* kProfileFilter =
    "Quorin Manufacturing Ini Files (*.qmi)|*.qmi|All Files (*.*)|*.*|";
constexpr const char* kProfileFolderKey = "ConfigFilesDir";

struct RowLabel {
  int id;
  const char* label;
};
constexpr RowLabel kRowLabels[] = {
    {kRowSoftware, "Software update:"}, {kRowConfiguration, "Config download:"},
    {kRowSelfTest, "Self Test:"},       {kRowPerformance, "Performance test:"},
    {kRowCommStatus, "Comm Status:"},
};

QColor ColourOf(int colour) {
  switch (colour) {
    case kRowRunning: return QColor(192, 192, 192);
    case kRowPass: return QColor(0, 255, 0);
    case kRowFail: return QColor(255, 0, 0);
    case kRowNoModule: return QColor(250, 191, 15);
    default: return QColor();
  }
}

const char* StateText(StationState state) {
  switch (state) {
    case StationState::kReady: return mfg_text::kReady;
    case StationState::kStopped: return mfg_text::kStopped;
    case StationState::kRunning: return mfg_text::kTesting;
    case StationState::kPassed: return mfg_text::kPass;
    case StationState::kFailed: return mfg_text::kFail;
    case StationState::kNotDone: return mfg_text::kNotDone;
    case StationState::kQuitting: break;
  }
  return nullptr;
}

QFont StationFont() {
  QFont font("Arial");
  font.setPixelSize(19);
  font.setBold(true);
  return font;
}

}  // namespace

// What the station's listener holds, and may hold after the dialog has gone: the dialog
// while it lives (only the user-interface thread looks through it, and the dialog clears
// it there before it goes) and whether a refresh is already on its way.
struct CDlgManufacturingEx::Link {
  CDlgManufacturingEx* dialog = nullptr;
  std::atomic<bool> pending{false};
};

CDlgManufacturingEx::CDlgManufacturingEx(CTargetDataMgr& target, QWidget* parent)
    : QDialog(parent),
      CDbNotify(kDbNotifyDefaultPriority),
      target_(target),
      station_(std::make_unique<ManufacturingStation>(target)),
      link_(std::make_shared<Link>()) {
  SetManufacturingDialogOpen(true);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  QString title = "Quorin Manufacturing";
  if (GetSysSettings().comPort > 0) title += QString(" - Com%1").arg(GetSysSettings().comPort);
  setWindowTitle(title);

  const QFont bold = StationFont();
  profile_ = new QLineEdit(this);
  SetControlId(profile_, kIdProfilePath);
  auto* browse = new QPushButton("Browse...", this);
  SetControlId(browse, kIdBrowse);
  identity_ = new QLabel(this);
  SetControlId(identity_, kIdIdentity);
  partNumber_ = new QLabel(this);
  SetControlId(partNumber_, kIdPartNumber);
  state_ = new QLabel(this);
  SetControlId(state_, kIdState);
  state_->setAlignment(Qt::AlignCenter);
  state_->setMinimumHeight(48);
  for (QLabel* label : {identity_, partNumber_, state_}) {
    label->setFont(bold);
    label->setAutoFillBackground(true);
  }
  auto* rowGrid = new QGridLayout;
  int line = 0;
  for (const RowLabel& row : kRowLabels) {
    auto* text = new QLabel(this);
    SetControlId(text, row.id);
    text->setAutoFillBackground(true);
    text->setMinimumWidth(320);
    rowGrid->addWidget(new QLabel(row.label, this), line, 0);
    rowGrid->addWidget(text, line, 1);
    rows_[row.id] = text;
    ++line;
  }
  log_ = new QListWidget(this);
  SetControlId(log_, kIdLog);
  startStop_ = new QPushButton(mfg_text::kStart, this);
  SetControlId(startStop_, kIdStartStop);
  auto* details = new QPushButton("Self Test Details...", this);
  SetControlId(details, kIdSelfTestDetails);
  auto* quit = new QPushButton("Quit", this);
  SetControlId(quit, kIdCancel);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(profile_, 1);
  pathRow->addWidget(browse);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(startStop_);
  buttons->addWidget(details);
  buttons->addStretch(1);
  buttons->addWidget(quit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pathRow);
  layout->addWidget(identity_);
  layout->addWidget(partNumber_);
  layout->addLayout(rowGrid);
  layout->addWidget(state_);
  layout->addWidget(log_, 1);
  layout->addLayout(buttons);
  resize(560, 620);

  connect(browse, &QPushButton::clicked, this, &CDlgManufacturingEx::Browse);
  connect(profile_, &QLineEdit::textChanged, this,
          [this](const QString& text) { station_->SetProfilePath(text.toStdString()); });
  connect(profile_, &QLineEdit::editingFinished, this, &CDlgManufacturingEx::ReadProfileOnce);
  connect(startStop_, &QPushButton::clicked, this, [this] {
    station_->StartStop();
    Refresh();
  });
  connect(details, &QPushButton::clicked, this, &CDlgManufacturingEx::ShowSelfTestDetails);
  connect(quit, &QPushButton::clicked, this, &CDlgManufacturingEx::close);

  link_->dialog = this;
  station_->SetChangeListener([link = link_] {
    // One refresh waits at a time, however often the worker reports.
    if (link->pending.exchange(true)) return;
    UiPost([link] {
      link->pending.store(false);
      if (link->dialog) link->dialog->Refresh();
    });
  });
  station_->SetUpgradeOwner(this);
  profile_->setText(QString::fromStdString(GetSysSettings().manufacturingIniFile));

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &CDlgManufacturingEx::OnTimer);
  timer_->start(kTimerMs);
  Refresh();
  station_->StartWorker();
}

CDlgManufacturingEx::~CDlgManufacturingEx() {
  Quit();
  SetManufacturingDialogOpen(false);
}

void CDlgManufacturingEx::Quit() {
  if (quit_) return;
  quit_ = true;
  link_->dialog = nullptr;
  station_->SetUpgradeOwner(nullptr);
  if (timer_) timer_->stop();
  if (!station_->Quit()) {
    // The worker ends at its next wait; it holds nothing of this dialog. Its station
    // stays with it for the rest of the program rather than go while it still runs.
    ReportThreadWarning("ManufacturingEx: the run ends after its window closed");
    station_.release();
  }
}

void CDlgManufacturingEx::closeEvent(QCloseEvent* event) {
  Quit();
  event->accept();
}

void CDlgManufacturingEx::reject() { close(); }

// --- events ----------------------------------------------------------------------------------

void CDlgManufacturingEx::OnDbNotify(std::uint32_t id, std::int32_t) {
  if (id != kDbNotifyUnitInfo || quit_) return;
  station_->OnUnitInformation();
  Refresh();
}

void CDlgManufacturingEx::OnTimer() {
  if (quit_) return;
  station_->RefreshCommStatus();
  Refresh();
}

void CDlgManufacturingEx::Browse() {
  const CZmSetDir folder(kProfileFolderKey, FolderMemory::kRemember);
  CFileDialogZm dialog(FileDialogKind::kOpen, "qmi", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       kProfileFilter, this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName();
  profile_->setText(QString::fromStdString(path));
  GetSysSettings().manufacturingIniFile = path;
  GetSysSettings().SaveToRegistry();
  ReadProfileOnce();
}

void CDlgManufacturingEx::ReadProfileOnce() {
  const ManufacturingProfileRead read = ReadManufacturingProfile(profile_->text().toStdString());
  if (read.profile) station_->SetPartNumber(read.profile->partNumber);
}

void CDlgManufacturingEx::ShowSelfTestDetails() {
  CDlgSelfTest dialog(this);
  dialog.exec();
}

// --- showing the station -----------------------------------------------------------------------

void CDlgManufacturingEx::PaintLabel(QLabel* label, int colour) {
  QPalette palette = label->palette();
  const QColor background = ColourOf(colour);
  palette.setColor(QPalette::Window,
                   background.isValid() ? background : this->palette().color(QPalette::Window));
  label->setPalette(palette);
}

void CDlgManufacturingEx::Refresh() {
  if (quit_) return;
  const StationSnapshot view = station_->Snapshot();
  const bool connected = station_->IsConnected();
  // Without a link, whatever is neither ready nor failed shows as "no module".
  auto shown = [connected, &view](int colour) {
    return !connected && view.state != StationState::kReady && view.state != StationState::kFailed
               ? kRowNoModule
               : colour;
  };
  if (const char* text = ::StateText(view.state)) {
    state_->setText(text);
    startStop_->setText(view.state == StationState::kRunning ? mfg_text::kStop : mfg_text::kStart);
  }
  const int stateColour = view.state == StationState::kReady || view.state == StationState::kStopped
                              ? 0
                              : static_cast<int>(view.state);
  PaintLabel(state_, stateColour == 0 ? 0 : shown(stateColour));
  for (const auto& [id, label] : rows_) {
    const auto row = view.rows.find(id);
    const StationRow entry = row != view.rows.end() ? row->second : StationRow{};
    label->setText(QString::fromStdString(entry.text));
    PaintLabel(label, shown(entry.colour));
  }
  partNumber_->setText(QString::fromStdString(view.partNumber));
  PaintLabel(partNumber_, kRowNoModule);
  identity_->setText(QString::fromStdString(view.identityText));

  if (view.logGeneration != shownLogGeneration_ ||
      static_cast<std::size_t>(log_->count()) > view.log.size()) {
    log_->clear();
    shownLogGeneration_ = view.logGeneration;
  }
  for (std::size_t i = static_cast<std::size_t>(log_->count()); i < view.log.size(); ++i)
    log_->addItem(QString::fromStdString(view.log[i]));
  if (log_->count() > 0) log_->scrollToBottom();
}

QString CDlgManufacturingEx::StateText() const { return state_->text(); }

QString CDlgManufacturingEx::RowText(int row) const {
  const auto found = rows_.find(row);
  return found != rows_.end() ? found->second->text() : QString();
}

QColor CDlgManufacturingEx::RowColour(int row) const {
  const auto found = rows_.find(row);
  return found != rows_.end() ? found->second->palette().color(QPalette::Window) : QColor();
}

QStringList CDlgManufacturingEx::LogLines() const {
  QStringList lines;
  for (int i = 0; i < log_->count(); ++i) lines << log_->item(i)->text();
  return lines;
}
