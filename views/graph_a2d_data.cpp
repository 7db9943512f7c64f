/*
 * Draws the upstream and downstream waveforms of an A/D capture, with an optional correlation of
 * the two. Charts subscribe in OnAppStartup and share one scanner, which holds the channel
 * switches; a static list of live charts lets a new one find it. A waveform notification leads a
 * visible chart to fetch the record, set up its axes if needed, and refresh lines, correlation and
 * delay estimates. In external mode the notifications are ignored and the lines come from
 * OnExternalRecord. Menu commands change the switches and then redraw.
 */
#include "views/graph_a2d_data.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>
#include <array>
#include <exception>
#include <utility>
#include <vector>

#include "comm/target_data_mgr.h"
#include "config/config_file_dialogs.h"
#include "toolkit/colour_scheme.h"
#include "toolkit/prompt.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "views/a2d_export.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"

namespace {

// Bounds both the data range and the labelled Y axis, so the two stay in step.
constexpr int kHalfRange = 2000;
// The sample clock is 12.5 MHz times the header's clock code.
constexpr double kClockStepMhz = 12.5;

// Command id and zoom factor, in menu order. No factor may be 0, because ZoomOfCommand returns 0
// for "not a zoom command".
constexpr std::array<std::pair<int, int>, 7> kZoomCommands{
    {{32845, 1}, {32850, 2}, {32846, 5}, {32847, 10}, {32851, 20}, {32848, 50}, {32849, 100}}};

// The live waveform charts, in order of subscription (user-interface thread only).
std::vector<CGraphA2dData*>& GraphList() {
  static std::vector<CGraphA2dData*> graphs;
  return graphs;
}

// A capture's length in microseconds. A clock code of 0 (a damaged or empty record) counts
// as 1, so the axis stays finite.
double CaptureSpan(const A2dRecord& record) {
  const int code = record.clockCode > 0 ? record.clockCode : 1;
  // Samples divided by MHz give microseconds: 1000 samples at clock code 4 (50 MHz) last 20 us.
  return record.count / (kClockStepMhz * code);
}

}  // namespace

CGraphA2dData::CGraphA2dData(Title title, QWidget* parent)
    : CGraphWindow("Graph_A2dData", parent), CDbNotify(100) {
  if (title == Title::kShown) SetTitle(TableText(kTextA2dDataTitle).c_str());
  // A chart made after the program's start-up subscribes on its own.
  if (GetTargetDataMgr())
    QMetaObject::invokeMethod(
        this, [this] { OnAppStartup(); }, Qt::QueuedConnection);
}

CGraphA2dData::~CGraphA2dData() {
  // By the time the base destructors run, this class's hideEvent can no longer be reached, so the
  // visible-chart count is corrected here.
  SetOnScreen(false);
  std::vector<CGraphA2dData*>& graphs = GraphList();
  // The list holds plain pointers that OnAppStartup and OnDbNotify follow, so a chart must leave
  // it before it dies.
  graphs.erase(std::remove(graphs.begin(), graphs.end(), this), graphs.end());
  scanner_.reset();
}

int CGraphA2dData::ZoomOfCommand(int command) {
  for (auto [id, factor] : kZoomCommands)
    if (id == command) return factor;
  return 0;
}

void CGraphA2dData::OnAppStartup() {
  // A repeated call does nothing. Without a data object the flag stays clear, so a later call can
  // still subscribe.
  if (subscribed_) return;
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  subscribed_ = true;
  std::vector<CGraphA2dData*>& graphs = GraphList();
  // Takes over the scanner of an earlier chart, newest first; only when no chart has one is a new
  // scanner created.
  for (auto it = graphs.rbegin(); it != graphs.rend() && !scanner_; ++it)
    scanner_ = (*it)->scanner_;
  if (!scanner_) scanner_ = ScannerObj::Create(*target);
  graphs.push_back(this);
}

void CGraphA2dData::showEvent(QShowEvent* event) {
  CGraphWindow::showEvent(event);
  SetOnScreen(true);
}

void CGraphA2dData::hideEvent(QHideEvent* event) {
  CGraphWindow::hideEvent(event);
  SetOnScreen(false);
}

void CGraphA2dData::SetOnScreen(bool onScreen) {
  // Show, hide and destruction all come through here; the check makes each +1 match exactly one
  // -1.
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  ScannerObj::ChangeVisibleCharts(onScreen ? 1 : -1);
}

void CGraphA2dData::SetExternalData(bool live) {
  if (!live) {
    external_ = true;
    SetYScale(nullptr, -kHalfRange, kHalfRange, ScaleLabels::kShown);
    SetXScale(nullptr, 0, 100, ScaleLabels::kShown);
    SetAxisLabels(nullptr, nullptr);
    update();
  } else {
    external_ = false;
    // Forces the next live record to set ranges, labels and colours again, since external mode
    // replaced the axes.
    setupDone_ = false;
  }
}

void CGraphA2dData::OnDbNotify(std::uint32_t id, std::int32_t) {
  // A new worker starts with an empty cyclic list: the first chart hands it the request.
  if (id == kDbNotifyCommRestarted && scanner_ && !GraphList().empty() &&
      GraphList().front() == this) {
    // One chart acts for all because the scanner is shared, so its item is added once. This comes
    // before the visibility test, so a hidden first chart does it too.
    if (CTargetDataMgr* target = GetTargetDataMgr()) target->AddCyclic(scanner_->Item());
    return;
  }
  if (id != kDbNotifyAdWaveform || external_ || !isVisible()) return;
  ShowLiveRecord();
}

void CGraphA2dData::ShowLiveRecord() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  try {
    const A2dRecord record = target->GetA2dData();
    // A capture of another length needs a new data range, so the setup is repeated.
    if (record.count != count_) setupDone_ = false;
    count_ = record.count;
    if (!setupDone_) {
      setupDone_ = true;
      SetDataRange(0, count_, -kHalfRange, kHalfRange);
      SetYScale("%.0f", -kHalfRange, kHalfRange, ScaleLabels::kShown);
      SetAxisLabels("us", nullptr);
      ShowChannel(0, true);
      ShowChannel(1, true);
      ShowChannel(2, false);
      const ChartColourTable& colours = GetChartColourTable();
      for (int k = 0; k < 3; ++k)
        SetChannelColor(k, colours[chart_colour::Channel(static_cast<std::size_t>(k))]);
      // Comes last in the setup, replacing the fixed channel defaults above with the operator's
      // switches.
      ApplyChannelSwitches();
    }
    xStart_ = record.captureStart;
    xSpan_ = CaptureSpan(record);
    // xStart_ and xSpan_ must be set first, as OnViewChanged computes the labels from them. A view
    // end below 1 means no view has been set yet and selects the whole capture.
    OnViewChanged(viewStart_, viewEnd_ < 1 ? count_ : viewEnd_);
    ShowRecordChannels(record);
    UpdateCorrelation(record);
    UpdateDelayEstimate(record);
    update();
  } catch (const std::exception&) {
    // The chart keeps its previous lines.
  }
}

void CGraphA2dData::OnExternalRecord(const A2dRecord& record) {
  if (!external_ || !isVisible()) return;
  count_ = record.count;
  // In external mode this only stores the view; the X labels stay as SetExternalData set them.
  OnViewChanged(viewStart_, viewEnd_ < 1 ? count_ : viewEnd_);
  ShowRecordChannels(record);
  if (CTargetDataMgr* target = GetTargetDataMgr()) UpdateCorrelation(target->GetA2dData());
  update();
}

void CGraphA2dData::ShowRecordChannels(const A2dRecord& record) {
  // The shortest of the three lengths limits both lines: count 1000 with 800 and 1000 samples
  // draws 800, and a negative count draws none.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(record.count, 0)),
                                  record.upstream.size(), record.downstream.size()});
  SetChannelData(0, record.upstream.data(), n);
  SetChannelData(1, record.downstream.data(), n);
}

void CGraphA2dData::UpdateCorrelation(const A2dRecord& live) {
  if (!showCorrelation_ || live.count <= 1) return;
  const std::vector<std::int32_t>& values = correlation_.Compute(live.upstream, live.downstream);
  SetChannelData(2, values.data(), values.size());
}

void CGraphA2dData::UpdateDelayEstimate(const A2dRecord& live) {
  // Every capture with both directions is estimated, whether or not the correlation is shown.
  if (live.count <= 1 || live.upstream.empty() || live.downstream.empty()) {
    // Clears the estimates so that the delay of an earlier capture is not taken for this one's.
    delayEstimate_ = {};
    return;
  }
  // Correlated once for both methods; the reference is set back to 0 in between so that each
  // starts from the same value.
  estimator_.Correlate(live.upstream, live.downstream);
  int reference = 0;
  delayEstimate_.centroid = estimator_.EstimateDelay(reference, DelayMethod::kCentroid);
  reference = 0;
  delayEstimate_.balance = estimator_.EstimateDelay(reference, DelayMethod::kBalance);
}

void CGraphA2dData::OnViewChanged(int start, int end) {
  viewStart_ = start;
  viewEnd_ = end;
  if (external_ || count_ <= 0) return;
  // Maps sample positions to time: with 1000 samples, a start of 10 us and a span of 80 us, the
  // view 250 to 500 is labelled 30.00 to 50.00.
  SetXScale("%.2f", xStart_ + xSpan_ * start / count_, xStart_ + xSpan_ * end / count_,
            ScaleLabels::kShown);
}

void CGraphA2dData::ApplyChannelSwitches() {
  // Until the chart has a scanner, both directions are shown.
  ShowChannel(0, scanner_ ? scanner_->UpEnabled() : true);
  ShowChannel(1, scanner_ ? scanner_->DownEnabled() : true);
  ShowChannel(2, showCorrelation_);
}

void CGraphA2dData::contextMenuEvent(QContextMenuEvent* event) {
  CTargetDataMgr* target = GetTargetDataMgr();
  // While coarse mode is on, its item is listed even without Shift, so it can be switched off from
  // the plain menu.
  const bool coarse = target && target->IsCoarse();
  QMenu menu(this);
  auto item = [&](int command, std::uint32_t textId, bool checked) {
    QAction* action = menu.addAction(TableQText(textId));
    action->setData(command);
    action->setCheckable(true);
    action->setChecked(checked);
  };
  item(kCmdShowCorrelation, kTextMenuShowCorrelation, showCorrelation_);
  // The fuller menu offers the coarse waveform.
  if (coarse || HeldKeys().shift) item(kCmdShowCoarse, kTextMenuShowCoarse, coarse);
  item(kCmdUpData, kTextUpData, scanner_ && scanner_->UpEnabled());
  item(kCmdDnData, kTextMenuDnData, scanner_ && scanner_->DownEnabled());
  menu.addSeparator();
  // A zoom below 1 counts as 1, so x1 is the item checked.
  const int zoom = std::max(GetZoom(), 1);
  for (auto [id, factor] : kZoomCommands) {
    QAction* action = menu.addAction(QStringLiteral("x%1").arg(factor));
    action->setData(id);
    action->setCheckable(true);
    action->setChecked(factor == zoom);
  }
  menu.addSeparator();
  item(kCmdDisplay12Bit, kTextMenuDisplay12Bit, scanner_ && !scanner_->EightBitMode());
  QAction* save = menu.addAction(TableQText(kTextMenuSaveA2dCsv));
  save->setData(kCmdSaveCsv);
  if (QAction* chosen = menu.exec(event->globalPos())) OnContextCommand(chosen->data().toInt());
}

void CGraphA2dData::OnContextCommand(int command) {
  if (const int factor = ZoomOfCommand(command)) {
    SetZoom(factor);
    return;
  }
  CTargetDataMgr* target = GetTargetDataMgr();
  ScannerObj* scanner = scanner_.get();
  switch (command) {
    case kCmdShowCorrelation:
      showCorrelation_ = !showCorrelation_;
      // Hiding the correlation while both directions are off would empty the chart, so both are
      // switched on.
      if (scanner && !showCorrelation_ && !scanner->UpEnabled() && !scanner->DownEnabled()) {
        scanner->SetUpEnabled(true);
        scanner->SetDownEnabled(true);
      }
      break;
    case kCmdUpData:
      if (!scanner) break;
      scanner->SetUpEnabled(!scanner->UpEnabled());
      // The chart never ends with nothing to show.
      if (!scanner->UpEnabled() && !scanner->DownEnabled() && !showCorrelation_)
        scanner->SetDownEnabled(true);
      break;
    case kCmdDnData:
      if (!scanner) break;
      // Mirrors the upstream case: with upstream and correlation off, switching downstream off
      // turns upstream on.
      scanner->SetDownEnabled(!scanner->DownEnabled());
      if (!scanner->UpEnabled() && !scanner->DownEnabled() && !showCorrelation_)
        scanner->SetUpEnabled(true);
      break;
    case kCmdDisplay12Bit:
      if (scanner) scanner->SetEightBitMode(!scanner->EightBitMode());
      break;
    case kCmdShowCoarse:
      if (target) target->SetCoarse(!target->IsCoarse());
      break;
    case kCmdSaveCsv: SaveCsv(); break;
    default: return;
  }
  if (!external_ && isVisible()) ShowLiveRecord();
  ApplyChannelSwitches();
  // Needed for external or hidden charts, which skip ShowLiveRecord, so that a correlation just
  // switched on gets its data.
  if (target) UpdateCorrelation(target->GetA2dData());
  update();
}

void CGraphA2dData::SaveCsv() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  // The record is fetched before the dialog opens, so captures arriving meanwhile do not change
  // which one is exported. With fewer than two samples no dialog appears.
  const A2dRecord record = target->GetA2dData();
  if (record.count <= 1) return;
  const std::string filter = TableText(kTextCsvFilter);
  CFileDialogZm dialog(FileDialogKind::kSave, ".csv", nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), window());
  if (dialog.DoModal() != IDOK) return;
  try {
    ExportA2dCsv(dialog.GetPathName(), record, A2dCsvHeader::kUpDn);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error, MB_OK, this);
  }
}
