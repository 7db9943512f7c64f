#include "tools/ui/target_tx_waveform_sheet.h"

#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <stdexcept>
#include <string>

#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_ok_cancel.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/sheet_buttons.h"
#include "toolkit/ui/zm_set_dir.h"
#include "tools/tx_waveform_file.h"
#include "tools/ui/target_tx_waveform.h"

namespace {

enum : std::uint32_t {
  kIdsCoarseTitle = 18039,   // "Coarse DeltaT"
  kIdsFineTitle = 18083,     // "Fine DeltaT"
  kIdsLoadButton = 18118,    // "Load..."
  kIdsQtwFilter = 18196,     // "Quorin Transmit Waveform Files (*.qtw)|*.qtw|..."
  kIdsSaveButton = 18210,    // "Save..."
  kIdsCaption = 18264,       // "Transmit Waveform"
  kIdsUpdateFailed = 18295,  // "Unable to update transmit Waveform"
};
constexpr const char* kQtwFolder = "QuorinTxWaveformDir";

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

// Runs one button's work: its failures are shown, the sheet stays as it was.
template <typename Work>
bool Guarded(Work work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e, MB_ICONINFORMATION);
  }
  return false;
}

}  // namespace

CTargetTxWaveformSheet::CTargetTxWaveformSheet(CTargetDataMgr* target,
                                               const FlashFileRecord* record, QWidget* parent)
    : QDialog(parent), data_(target) {
  if (record) {
    record_ = CopyFileRecord(record);
  } else if (data_) {
    const QuorinFileMgrPtr files = data_->GetFileMgr();
    const FlashFileRecordPtr stored = files ? files->GetRecord(kTxWaveformFileId) : nullptr;
    if (stored) record_ = CopyFileRecord(stored.get());
  }
  setWindowTitle(Text(kIdsCaption));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  pages_[kCoarseBurst] =
      new CTargetTxWaveform(Text(kIdsCoarseTitle), editor_.Burst(kCoarseBurst), tabs_);
  pages_[kFineBurst] = new CTargetTxWaveform(Text(kIdsFineTitle), editor_.Burst(kFineBurst), tabs_);
  for (CTargetTxWaveform* page : pages_) tabs_->addTab(page, page->Title());
  // Leaving a page takes its values.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { TakeValues(); });
  AddOkCancelButtons(this, layout, [this] { OnOk(); });
  const std::array<SheetButton, 2> extra{{
      {kLoadButtonId, TextRef(GetTranslatedString(kIdsLoadButton)), 0, 0},
      {kSaveButtonId, TextRef(GetTranslatedString(kIdsSaveButton)), 0, 0},
  }};
  const std::vector<QPushButton*> buttons = AddSheetButtons(this, extra);
  if (buttons.size() == 2) {
    connect(buttons[0], &QPushButton::clicked, this, [this] { Load(); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { Save(); });
  }
  ApplyRecord();
}

CTargetTxWaveformSheet::~CTargetTxWaveformSheet() = default;

void CTargetTxWaveformSheet::ApplyRecord() {
  editor_.Apply(record_.get());
  for (CTargetTxWaveform* page : pages_) page->ShowAppliedRecord();
}

void CTargetTxWaveformSheet::TakeValues() {
  for (CTargetTxWaveform* page : pages_) page->TakeValues();
}

FlashFileRecordPtr CTargetTxWaveformSheet::BuildRecord() {
  TakeValues();
  // A block the synthesis refuses leaves its burst empty: never sent or saved as if it
  // were the operator's waveform.
  for (CTargetTxWaveform* page : pages_) {
    const TxWaveformParams& params = page->Burst().params;
    if (params.source != 0) continue;
    if (const std::optional<std::string_view> problem = TxParamsProblem(params))
      throw std::runtime_error(page->Title().toStdString() + ": " + std::string(*problem));
  }
  return editor_.Build();
}

void CTargetTxWaveformSheet::OnOk() {
  // A record that cannot be built is refused here: the sheet stays.
  Guarded([&] {
    result_ = BuildRecord();
    accept();
  });
}

FlashFileRecordPtr CTargetTxWaveformSheet::RunModal() {
  result_.reset();
  ApplyRecord();
  tabs_->setCurrentIndex(kCoarseBurst);
  return exec() == QDialog::Accepted ? result_ : nullptr;
}

FlashFileRecordPtr CTargetTxWaveformSheet::CreateDefault(int frequencyKHz) {
  record_ = CreateDefaultTxWaveformRecord(frequencyKHz);
  editor_.Apply(record_.get());
  return editor_.Build();
}

int CTargetTxWaveformSheet::RunAndDownload() {
  const FlashFileRecordPtr record = RunModal();
  if (!record) return kNotDownloaded;
  if (data_ && DownloadTxWaveform(*data_, record)) return kDownloaded;
  MessageBoxById(kIdsUpdateFailed, MB_ICONINFORMATION);
  return kNotDownloaded;
}

bool CTargetTxWaveformSheet::LoadFile(const std::filesystem::path& path) {
  return Guarded([&] {
    record_ = LoadTxWaveformFile(path);
    ApplyRecord();
  });
}

bool CTargetTxWaveformSheet::SaveFile(const std::filesystem::path& path) {
  return Guarded([&] { SaveTxWaveformFile(path, BuildRecord()); });
}

void CTargetTxWaveformSheet::Load() {
  const CZmSetDir folder(kQtwFolder, FolderMemory::kRemember);
  const std::string filter = GetTranslatedString(kIdsQtwFilter);
  CFileDialogZm dialog(FileDialogKind::kOpen, ".qtw", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       filter.c_str(), this);
  if (dialog.DoModal() == IDOK) LoadFile(dialog.GetPathName());
}

void CTargetTxWaveformSheet::Save() {
  TakeValues();
  const CZmSetDir folder(kQtwFolder, FolderMemory::kRemember);
  const std::string filter = GetTranslatedString(kIdsQtwFilter);
  CFileDialogZm dialog(FileDialogKind::kSave, ".qtw", nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (dialog.DoModal() == IDOK) SaveFile(dialog.GetPathName());
}
