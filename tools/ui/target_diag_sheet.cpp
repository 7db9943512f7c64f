#include "tools/ui/target_diag_sheet.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>

#include "comm/instrument_files.h"
#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "toolkit/hidden_features.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "tools/instrument_command.h"
#include "views/run_data_display.h"

namespace {

constexpr std::uint32_t kTextSheetTitle = 18092;  // "Flowmeter Operating Data"
constexpr std::uint32_t kTextEraseAllQuestion = 18026;
constexpr int kDiagPriority = 100;
constexpr std::uint16_t kDataBlockKind1 = max_total_block::kKey;
constexpr int kEraseWaitMs = 15000;
constexpr int kRestartWaitMs = 3000;
constexpr int kFileSlots = quorin::kFileIdCount;
constexpr const char* kEraseDoneText = "All files were erased; the flowmeter restarts.";
constexpr const char* kEraseFailedText = "The flowmeter did not erase its files.";
constexpr const char* kRestartFailedText =
    "The files were erased, but the flowmeter did not answer the restart.";

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

QLabel* AddField(QFormLayout* form, const char* caption, int id) {
  auto* value = new QLabel;
  value->setMinimumWidth(110);
  SetControlId(value, id);
  form->addRow(caption, value);
  return value;
}

void SetField(QWidget* page, int id, const std::string& text) {
  SetWindowTextIfChanged(FindControl(page, id), text);
}

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
CTargetDiagSheet::CTargetDiagSheet(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), CDbNotify(kDiagPriority) {
  setWindowTitle(Text(kTextSheetTitle));
  setSizeGripEnabled(true);
  tabs_ = new QTabWidget(this);
  data_ = new CTargetDiagPageTarget;
  errors_ = new CTargetDiagPageTargetErrors;
  comm_ = new CTargetDiagPageCommStatus;
  files_ = new CTargetDiagPageTargetFiles;
  tabs_->addTab(data_, "Flowmeter Data");
  tabs_->addTab(errors_, "Flowmeter Errors");
  tabs_->addTab(comm_, "Comm Status");
  tabs_->addTab(files_, "Flowmeter Files");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs_);
  // A page shows its state when it comes to the front.
  connect(tabs_, &QTabWidget::currentChanged, this, &CTargetDiagSheet::RefreshPage);
}

void CTargetDiagSheet::RefreshPage(int page) {
  switch (page) {
    case kDiagPageData: data_->Refresh(); break;
    case kDiagPageErrors: errors_->Refresh(); break;
    case kDiagPageComm: comm_->Refresh(); break;
    case kDiagPageFiles: files_->Refresh(0); break;
    default: break;
  }
}

void CTargetDiagSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Notifications reached only the visible window: catch up with what came meanwhile.
  RefreshPage(tabs_->currentIndex());
}

CTargetDiagSheet::~CTargetDiagSheet() = default;

void CTargetDiagSheet::ShowPage(int page) {
  if (page >= 0 && page < tabs_->count()) tabs_->setCurrentIndex(page);
}

void CTargetDiagSheet::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void CTargetDiagSheet::OnDbNotify(std::uint32_t id, std::int32_t value) {
  if (!isVisible()) return;
  switch (tabs_->currentIndex()) {
    case kDiagPageData: data_->OnNotify(id, value); break;
    case kDiagPageErrors: errors_->Refresh(); break;
    case kDiagPageComm:
      if (id == kDbNotifyExchange) comm_->Refresh();
      break;
    case kDiagPageFiles: files_->Refresh(static_cast<int>(id)); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
CTargetDiagPageTarget::CTargetDiagPageTarget(QWidget* parent) : QWidget(parent) {
  auto* columns = new QHBoxLayout(this);
  auto* left = new QFormLayout;
  auto* right = new QFormLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  // With hidden features on, the two Reynolds fields show the A/D offset and the index
  // from the data block instead; their new ids keep the run-data filler away from them.
  const bool hidden = (GetHiddenFeatures() & 0xFFFF) != 0;
  AddField(left, "Operation Time:", kIdOperationTime);
  AddField(left, "Calculation/Sec:", kIdCalcsPerSecond);
  AddField(left, "Filt. DeltaT:", kIdFilteredDeltaT);
  AddField(left, "DeltaT:", kIdDeltaT);
  AddField(left, "Coarse DeltaT:", kIdCoarseDeltaT);
  AddField(left, "Flow Vel:", kIdVelocity);
  AddField(left, "Flow Rate:", kIdFlowRate);
  AddField(left, "Total:", kIdTotal);
  AddField(left, "Gain - Coarse:", kIdCoarseGain);
  AddField(left, "Gain - Fine:", kIdFineGain);
  AddField(right, "SigStr - Coarse:", kIdCoarseSignalStrength);
  AddField(right, "SigStr - Fine:", kIdFineSignalStrength);
  AddField(right, "SoundSpeed:", kIdSoundSpeed);
  AddField(right, "Travel Time:", kIdTravelTime);
  AddField(right, "Snell Angle:", kIdSnellAngle);
  AddField(right, hidden ? "n-Index:" : "Reynolds Coef:",
           hidden ? int{kIdDiagIndex} : int{kIdReynoldsCoefficient});
  AddField(right, hidden ? "A/D Offs:" : "Reynolds No:",
           hidden ? int{kIdDiagAdOffset} : int{kIdReynoldsNumber});
  AddField(right, "Cur Filt Coef:", kIdFilterCoefficient);
  AddField(right, "DT AutoZero:", kIdAutoZero);
  AddField(right, "Aux Analog In:", kIdAuxInput);
}

void CTargetDiagPageTarget::Refresh() {
  ShowRunData(this);
  ShowRunDataExtended(this);
  OnNotify(kDbNotifyKeyedBlock, kDataBlockKind1);
}

void CTargetDiagPageTarget::OnNotify(std::uint32_t id, std::int32_t value) {
  if (id == kDbNotifyFileRefreshed && value == kRunTimeDataFile.id) ShowRunData(this);
  if (id == kDbNotifyFileRefreshed && value == kAuxDataFile.id) ShowRunDataExtended(this);
  if (id == kDbNotifyKeyedBlock && value == kDataBlockKind1) {
    CTargetDataMgr* target = GetTargetDataMgr();
    if (!target) return;
    const std::optional<std::vector<std::uint8_t>> block = target->GetBlock(kDataBlockKind1);
    const ExtraDataFields fields = MakeExtraDataFields(
        target->GetUnitInfo().FirmwareDate(),
        block ? std::span<const std::uint8_t>(*block) : std::span<const std::uint8_t>());
    SetField(this, kIdDiagAdOffset, fields.adOffset);
    SetField(this, kIdDiagIndex, fields.index);
  }
}

// ---------------------------------------------------------------------------------------------
CTargetDiagPageTargetErrors::CTargetDiagPageTargetErrors(QWidget* parent) : QWidget(parent) {
  list_ = new QListWidget(this);
  SetControlId(list_, kIdDiagErrorList);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  Refresh();
}

void CTargetDiagPageTargetErrors::Refresh() {
  CTargetDataMgr* target = GetTargetDataMgr();
  const std::uint32_t status = target ? target->StatusWord() : 0;
  const std::uint16_t flags = target && target->IsUnitValid() ? target->GetUnitInfo().Flags() : 0;
  const std::pair<std::uint32_t, std::uint16_t> now{status, flags};
  if (listed_ == now) return;
  listed_ = now;
  list_->clear();
  for (const std::string& text : TargetErrorTexts(status, flags))
    list_->addItem(QString::fromStdString(text));
}

// ---------------------------------------------------------------------------------------------
CTargetDiagPageCommStatus::CTargetDiagPageCommStatus(QWidget* parent, Clock clock)
    : QWidget(parent), clock_(clock ? std::move(clock) : Clock(&SteadyMs)) {
  auto* form = new QFormLayout;
  AddField(form, "Target Com Port:", kIdDiagTargetPort);
  AddField(form, "Turn-around time:", kIdDiagTurnAround);
  AddField(form, "Local Com Port:", kIdDiagLocalPort);
  AddField(form, "Messages:", kIdDiagMessages);
  AddField(form, "Messages Per Sec:", kIdDiagMessagesPerSecond);
  AddField(form, "Bytes Per Sec:", kIdDiagBytesPerSecond);
  AddField(form, "Error - timeout:", kIdDiagTimeouts);
  AddField(form, "Error - CRC:", kIdDiagCrcErrors);
  AddField(form, "Error - Other:", kIdDiagOtherErrors);
  AddField(form, "Error Rate:", kIdDiagErrorRate);
  auto* reset = new QPushButton("Reset");
  SetControlId(reset, kIdDiagCommReset);
  connect(reset, &QPushButton::clicked, this, &CTargetDiagPageCommStatus::Reset);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(reset, 0, Qt::AlignRight);
  layout->addStretch();
  Refresh();
}

void CTargetDiagPageCommStatus::Refresh() {
  CTargetDataMgr* target = GetTargetDataMgr();
  const std::optional<CommStatistics> statistics = target ? target->GetStatistics() : std::nullopt;
  if (!statistics) return;
  if (target->IsUnitValid())
    SetField(this, kIdDiagTargetPort, TargetComPortText(target->GetUnitInfo()));
  SetField(this, kIdDiagTurnAround, std::to_string(target->ReadHoldingRegister(10)) + " ms");
  SetField(this, kIdDiagLocalPort, LocalComPortText(*statistics));
  SetField(this, kIdDiagMessages, std::to_string(statistics->messagesReceived));
  SetField(this, kIdDiagTimeouts, std::to_string(statistics->timeouts));
  SetField(this, kIdDiagCrcErrors, std::to_string(statistics->crcErrors));
  SetField(this, kIdDiagOtherErrors, std::to_string(statistics->overflows));
  SetField(this, kIdDiagErrorRate, CommErrorRateText(*statistics));
  if (const std::optional<CommRateMeter::Rates> rates = rates_.Update(*statistics, clock_())) {
    SetField(this, kIdDiagMessagesPerSecond, rates->messagesPerSecond);
    SetField(this, kIdDiagBytesPerSecond, rates->bytesPerSecond);
  }
}

void CTargetDiagPageCommStatus::Reset() {
  rates_.Reset();
  if (CTargetDataMgr* target = GetTargetDataMgr()) target->ResetStatistics();
  Refresh();
}

// ---------------------------------------------------------------------------------------------
CTargetDiagPageTargetFiles::CTargetDiagPageTargetFiles(QWidget* parent) : QWidget(parent) {
  list_ = new QTreeWidget(this);
  SetControlId(list_, kIdDiagFileList);
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setHeaderLabels({"ID", "Description", "Loc", "Ver", "Size"});
  list_->headerItem()->setTextAlignment(3, Qt::AlignRight);
  list_->headerItem()->setTextAlignment(4, Qt::AlignRight);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(4, QHeaderView::Stretch);
  auto* erase = new QPushButton("Erase ALL files");
  SetControlId(erase, kIdDiagEraseAll);
  connect(erase, &QPushButton::clicked, this, &CTargetDiagPageTargetFiles::EraseAll);
  auto* free = new QLabel;
  SetControlId(free, kIdDiagFreeSpace);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(erase);
  bottom->addStretch();
  bottom->addWidget(new QLabel("Free Flash file space:"));
  bottom->addWidget(free);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(bottom);
  Refresh(0);
}

void CTargetDiagPageTargetFiles::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SizeColumns();
}

void CTargetDiagPageTargetFiles::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  SizeColumns();
}

void CTargetDiagPageTargetFiles::SizeColumns() {
  // Shares of the list's width; the last column takes the rest.
  const int width = list_->viewport()->width();
  const int shares[] = {10, 35, 28, 14};
  for (int column = 0; column < 4; ++column)
    list_->setColumnWidth(column, width * shares[column] / 100);
}

void CTargetDiagPageTargetFiles::Refresh(int value) {
  CTargetDataMgr* target = GetTargetDataMgr();
  const std::optional<UnitInfo> unit = target && target->IsUnitValid()
                                           ? std::optional<UnitInfo>(target->GetUnitInfo())
                                           : std::nullopt;
  if (value == 0) SetField(this, kIdDiagFreeSpace, FreeFlashText(unit ? &*unit : nullptr));

  std::vector<FlashFileRecordPtr> records;
  if (const QuorinFileMgrPtr files = target ? target->GetFileMgr() : nullptr) {
    for (int slot = 0; slot < kFileSlots; ++slot) {
      FlashFileRecordPtr record = files->GetRecord(slot);
      if (IsValidFileRecord(record)) records.push_back(std::move(record));
    }
  }
  std::vector<std::pair<std::uint16_t, std::uint16_t>> now;
  for (const FlashFileRecordPtr& record : records)
    now.emplace_back(record->Descriptor(), record->LengthWords());
  if (everListed_ && now == listed_) return;
  everListed_ = true;
  listed_ = std::move(now);
  list_->clear();
  for (const FlashFileRecordPtr& record : records) {
    const TargetFileRow row = MakeTargetFileRow(*record, unit ? &*unit : nullptr);
    auto* item = new QTreeWidgetItem(
        list_, QStringList{QString::fromStdString(row.id), QString::fromStdString(row.description),
                           QString::fromStdString(row.location),
                           QString::fromStdString(row.version), QString::fromStdString(row.size)});
    item->setTextAlignment(3, Qt::AlignRight);
    item->setTextAlignment(4, Qt::AlignRight);
  }
}

void CTargetDiagPageTargetFiles::EraseAll() {
  PromptRequest question;
  question.text = GetTranslatedString(kTextEraseAllQuestion);
  question.textId = kTextEraseAllQuestion;
  question.type = MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION;
  question.caption = GetTranslatedString(kPromptCaptionTextId);
  if (ShowPrompt(question) != IDYES) return;
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target || !RunInstrumentCommand(*target, quorin::kCmdEraseFlash, quorin::kEraseGuard, 1,
                                       kEraseWaitMs)) {
    MessageBoxText(kEraseFailedText, MB_OK | MB_ICONEXCLAMATION, this);
    return;
  }
  if (!RunInstrumentCommand(*target, quorin::kCmdRestart, 0, 1, kRestartWaitMs)) {
    MessageBoxText(kRestartFailedText, MB_OK | MB_ICONEXCLAMATION, this);
    return;
  }
  MessageBoxText(kEraseDoneText, MB_OK | MB_ICONINFORMATION, this);
}

// ---------------------------------------------------------------------------------------------
namespace {

class TargetDiagnosticsWindow : public ITargetDiagnostics {
 public:
  explicit TargetDiagnosticsWindow(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}
  ~TargetDiagnosticsWindow() override { delete sheet_; }

  void Show(bool show, int page) override {
    if (!sheet_) {
      if (!show) return;
      sheet_ = new CTargetDiagSheet(parent_ ? parent_() : nullptr);
    }
    sheet_->ShowPage(page);
    sheet_->setVisible(show);
    if (show) sheet_->raise();
  }
  bool IsVisible() const override { return sheet_ && sheet_->isVisible(); }

 private:
  std::function<QWidget*()> parent_;
  QPointer<CTargetDiagSheet> sheet_;
};

}  // namespace

std::shared_ptr<ITargetDiagnostics> MakeTargetDiagnostics(std::function<QWidget*()> parent) {
  return std::make_shared<TargetDiagnosticsWindow>(std::move(parent));
}
