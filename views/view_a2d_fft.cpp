/*
 * Runs a dialog in which one set of controls drives two charts. The check boxes and the zoom list
 * act on both charts alike, with channel 0 for up and channel 1 for down. When a waveform
 * notification arrives in filter mode, the transforms held by the upper chart are run backwards
 * and the resulting samples are given to the lower one. Export takes its data from the target data
 * manager, not from the charts.
 */
#include "views/view_a2d_fft.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <exception>

#include "comm/target_data_mgr.h"
#include "toolkit/prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/zm_set_dir.h"
#include "views/a2d_export.h"
#include "views/graph_a2d_data.h"
#include "views/graph_a2d_fft.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"
#include "views/zoom_choices.h"

CViewA2dFft::CViewA2dFft(QWidget* parent)
    : QDialog(parent),
      CDbNotify(98),
      fft_(new CGraphA2dFft),
      wave_(new CGraphA2dData(CGraphA2dData::Title::kNone)) {
  SetControlId(this, kIdd);
  setWindowTitle(TableQText(kTextA2dFftCaption));
  setModal(false);

  up_ = new QCheckBox(TableQText(kTextUpData), this);
  SetControlId(up_, kIdUpData);
  down_ = new QCheckBox(TableQText(kTextDnData), this);
  SetControlId(down_, kIdDnData);
  zoom_ = new QComboBox(this);
  SetControlId(zoom_, kIdZoom);
  filterBox_ = new QCheckBox(TableQText(kTextFilter), this);
  SetControlId(filterBox_, kIdFilter);
  auto* save = new QPushButton(TableQText(kTextSaveA2dData), this);
  SetControlId(save, kIdSave);

  auto* controls = new QHBoxLayout;
  controls->addWidget(up_);
  controls->addWidget(down_);
  controls->addWidget(new QLabel(TableQText(kTextLabelZoom), this));
  controls->addWidget(zoom_);
  controls->addWidget(filterBox_);
  controls->addStretch(1);
  controls->addWidget(save);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  for (int id : {kIdFftChart, kIdWaveChart}) {
    auto* placeholder = new QFrame(this);
    SetControlId(placeholder, id);
    layout->addWidget(placeholder, 1);
  }

  // Initialisation as the dialog's first message does it.
  up_->setChecked(upShown_ != 0);
  down_->setChecked(downShown_ != 0);
  fft_->CreateFromPlaceholder(this, kIdFftChart);
  wave_->CreateFromPlaceholder(this, kIdWaveChart);
  FillZoomChoices(*zoom_);
  resize(640, 420);

  // Connected after the list is filled, because currentIndexChanged also fires for changes made by
  // code. The check boxes use clicked, which setChecked() does not emit, so OnDirectionClicked()
  // can correct a box without calling itself again.
  connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { OnZoomChanged(); });
  connect(up_, &QCheckBox::clicked, this, [this] { OnDirectionClicked(kIdUpData); });
  connect(down_, &QCheckBox::clicked, this, [this] { OnDirectionClicked(kIdDnData); });
  connect(filterBox_, &QCheckBox::clicked, this, [this] { OnFilterClicked(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveA2dData(); });
}

void CViewA2dFft::OnZoomChanged() {
  const int factor = ZoomFactorOf(zoom_->currentText());
  fft_->SetZoom(factor);
  wave_->SetZoom(factor);
}

void CViewA2dFft::OnDirectionClicked(int clickedId) {
  upShown_ = up_->isChecked();
  downShown_ = down_->isChecked();
  filter_ = filterBox_->isChecked();
  // At least one direction stays on. With only down shown, clearing down leaves both at 0; the
  // clicked id is not kIdUpData, so up is set to 1 and its box is ticked again.
  if (!upShown_ && !downShown_) {
    // The other direction comes back on.
    if (clickedId == kIdUpData)
      downShown_ = 1;
    else
      upShown_ = 1;
    up_->setChecked(upShown_ != 0);
    down_->setChecked(downShown_ != 0);
  }
  ApplyDirections();
}

void CViewA2dFft::ApplyDirections() {
  for (CGraphWindow* chart :
       {static_cast<CGraphWindow*>(fft_), static_cast<CGraphWindow*>(wave_)}) {
    chart->ShowChannel(0, upShown_ != 0);
    chart->ShowChannel(1, downShown_ != 0);
    chart->update();
  }
}

void CViewA2dFft::OnFilterClicked() {
  filter_ = filterBox_->isChecked();
  wave_->SetExternalData(filter_ == 0);
}

void CViewA2dFft::OnDbNotify(std::uint32_t id, std::int32_t) {
  // A hidden panel or a cleared filter costs no transform work.
  if (id != kDbNotifyAdWaveform || !isVisible() || !filter_) return;
  CZmKissFft* up = fft_->Transform(0);
  CZmKissFft* down = fft_->Transform(1);
  // Both directions are needed; if either transform is missing, the lower chart is left as it is.
  if (!up || !down) return;
  try {
    A2dRecord record;
    record.count = kFilteredSamples;
    // Both vectors get their full length here, before GetTimeSamples() fills them.
    record.upstream.assign(kFilteredSamples, 0);
    record.downstream.assign(kFilteredSamples, 0);
    up->Transform(FftDirection::kInverse);
    up->GetTimeSamples(record.upstream, 2000);
    down->Transform(FftDirection::kInverse);
    down->GetTimeSamples(record.downstream, 2000);
    wave_->OnExternalRecord(record);
    // Reached only when nothing above threw, so failed rounds are not counted.
    ++filtered_;
  } catch (const std::exception&) {
    // The lower chart keeps what it showed.
  }
}

void CViewA2dFft::OnSaveA2dData() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  CZmSetDir folder("SnapshotExport", FolderMemory::kRemember);
  // Held in a named string because the dialog is given its c_str(), which must stay valid while
  // the dialog is open.
  const std::string filter = TableText(kTextCsvFilter);
  CFileDialogZm dialog(FileDialogKind::kSave, ".csv", nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  try {
    // The waveforms are fetched after the dialog closes, so the file gets the data held at that
    // moment and not at the click on the button.
    ExportA2dCsv(dialog.GetPathName(), target->GetA2dData(), A2dCsvHeader::kNone);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error, MB_OK, this);
  }
}
