/*
 * Shows the spectrum of the recent history in a dialog of its own. Each history notification that
 * arrives while the dialog is visible takes a snapshot, cuts it to the filled part and passes that
 * to the chart, which transforms it and keeps the magnitudes. The zoom list acts on the chart
 * alone and starts no new transform.
 */
#include "views/view_hist_fft.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "comm/target_data_mgr.h"
#include "toolkit/colour_scheme.h"
#include "toolkit/ui/dialog_controls.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"
#include "views/zoom_choices.h"

CViewHistFft::XGraph::XGraph() : CGraphWindow("Graph_HistFft"), fft_(kFftSize, 25'000'000) {
  ShowChannel(0, true);
  SetChannelColor(0, GetChartColourTable()[chart_colour::Channel(0)]);
  SetAxisLabels("", "");
  SetDivisions(8, 8);
}

void CViewHistFft::XGraph::ShowVevevida(std::span<const float> values) {
  fft_.SetTimeData(values.data(), static_cast<int>(values.size()));
  fft_.Transform(FftDirection::kForward);
  fft_.GetMagnitudes(magnitudes_, kFullScale);
  ShowChannel(0, true);
  // Uses the same full scale as the magnitudes, so the two must change together. Only the first
  // kBinsShown magnitudes are passed on.
  SetDataRange(0, kBinsShown, 0, kFullScale);
  SetChannelData(0, magnitudes_, kBinsShown);
  ++transforms_;
  update();
}

CViewHistFft::CViewHistFft(QWidget* parent) : QDialog(parent), CDbNotify(98), graph_(new XGraph) {
  SetControlId(this, kIdd);
  setWindowTitle(TableQText(kTextHistFftCaption));
  setModal(false);
  zoom_ = new QComboBox(this);
  SetControlId(zoom_, kIdZoom);
  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(TableQText(kTextLabelZoom), this));
  controls->addWidget(zoom_);
  controls->addStretch(1);
  auto* placeholder = new QFrame(this);
  SetControlId(placeholder, kIdChart);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(placeholder, 1);

  graph_->CreateFromPlaceholder(this, kIdChart);
  FillZoomChoices(*zoom_);
  resize(560, 320);
  // Connected after the list is filled, so filling it does not call OnZoomChanged().
  connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { OnZoomChanged(); });
}

void CViewHistFft::OnZoomChanged() { graph_->SetZoom(ZoomFactorOf(zoom_->currentText())); }

void CViewHistFft::OnDbNotify(std::uint32_t id, std::int32_t) {
  if (id != kDbNotifyHistory || !isVisible()) return;
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  try {
    const HistDataSnapshot history = target->GetHistData(kHistoryValues);
    // Only what the instrument sent: a buffer not yet full holds zeros before it.
    const std::size_t count =
        std::min({history.first.size(), static_cast<std::size_t>(std::max(history.values, 0)),
                  static_cast<std::size_t>(std::max(history.fillCount, 0))});
    // An empty history is not transformed, and the chart stays as it was.
    if (count > 0)
      graph_->ShowVevevida(
          std::span<const float>(history.first.data() + history.first.size() - count, count));
  } catch (const std::exception&) {
    // The chart keeps its last spectrum.
  }
}
