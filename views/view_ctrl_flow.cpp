/*
 * Turns the history snapshots of the target data manager into chart lines and connects the
 * controls around the chart to it and to the saved settings. A history notification leads to
 * Redraw(), which takes a snapshot, converts the values to integers at the current scale and asks
 * for a repaint. The view's own notification handler only refreshes the zero offset. Control
 * handlers store a choice in the settings first and then pass it to the chart, while filter
 * lengths go to the data manager.
 */
#include "views/view_ctrl_flow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <locale>
#include <span>
#include <sstream>

#include "comm/flash_file_record.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "platform/paths.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/dialog_number_text.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/format_string.h"
#include "views/dlg_popup_edit_num.h"
#include "views/run_data_records.h"
#include "views/scale_format.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"
#include "views/zoom_choices.h"

namespace {

// These 13 entries take indices 0 to 12, and the custom entry is added after them at
// kCustomScaleIndex, 13. A new choice has to move that constant too, and it shifts the meaning of
// saved indices, since the settings store the position and not the number.
constexpr const char* kScaleChoices[] = {"0.01", "0.05", "0.1", "0.5",  "1.0",  "5.0",  "10",
                                         "50",   "100",  "500", "1000", "5000", "10000"};

constexpr int kFilterSpinMaximum = 100;
constexpr int kInitialFilterLength = 20;
constexpr int kZeroCoil = 9;
constexpr double kDefaultCustomScale = 1.0;

// Turns away NaN, infinity, zero and negative values; the scale is used as a divisor.
bool IsUsableScale(double scale) { return std::isfinite(scale) && scale > 0; }

// +-1000 on the chart at +-scale; NaN at 0, the rest held at the integer limits. Inline and
// without branches: a whole history (thousands of values) is converted with every reply.
inline std::int32_t ScaledChartValue(float value, double scale) {
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  // At scale 5 a value of 2.5 gives 500, and 7 gives 1400, which is not cut to the chart's range
  // here. NaN is replaced first because it compares false with both limits and would pass through
  // them. The limits matter because converting an out-of-range double to an integer is undefined.
  double scaled = static_cast<double>(value) * 1000.0 / scale;
  scaled = std::isnan(scaled) ? 0.0 : scaled;
  scaled = scaled < kLow ? kLow : scaled;
  scaled = scaled > kHigh ? kHigh : scaled;
  return static_cast<std::int32_t>(scaled);
}

// Converts `values` into `chart` (both of one size). `last` holds the values of the last
// conversion into `chart`, at the same scale, which have moved `shift` places towards the
// front since: a value still there bit for bit keeps its chart value, the rest (the new
// ones, a refiltered or cleared history) are converted. `last` then holds `values`.
void ConvertScrolled(std::vector<float>& values, std::vector<float>& last, std::uint64_t shift,
                     double scale, std::span<std::int32_t> chart) {
  const std::size_t n = chart.size();
  std::size_t kept = 0;
  // With n = 5 and shift = 2, the first 3 values are compared with last[2..4] and the final 2 are
  // converted. An empty `last`, another size or a shift of n or more leaves kept at 0, so
  // everything is converted.
  if (last.size() == n && values.size() == n && shift < n) {
    kept = n - static_cast<std::size_t>(shift);
    const std::size_t from = static_cast<std::size_t>(shift);
    // The shift is only a hint about where to look: a chart value is reused only when the bits
    // match, so a wrong shift costs time but not correctness. This holds as long as `chart` and
    // `last` still belong together and the scale is unchanged. Comparing bits also lets a NaN
    // match itself.
    for (std::size_t i = 0; i < kept; ++i) {
      // Forward, so each chart value is read before it is overwritten.
      chart[i] =
          std::bit_cast<std::uint32_t>(values[i]) == std::bit_cast<std::uint32_t>(last[i + from])
              ? chart[i + from]
              : ScaledChartValue(values[i], scale);
    }
  }
  for (std::size_t i = kept; i < n; ++i) chart[i] = ScaledChartValue(values[i], scale);
  // Swapping avoids a copy, but leaves the caller's vector with the previous values, so it must
  // not be used as the new history afterwards.
  last.swap(values);
}

// The period in milliseconds from file 6; 1 when the file cannot be read.
int HistorySamplePeriod(const CTargetDataMgr& data) {
  QuorinFileMgrPtr manager = data.GetFileMgr();
  std::array<std::uint8_t, kSysConfigFile.bytes> payload{};
  if (!manager || !manager->ReadFile(kSysConfigFile, payload.data(), payload.size())) return 1;
  // A 16-bit value, so 0 is possible; the chart treats 0 as an unknown period.
  return platform::ReadLe16(payload, sys_config::kHistPeriod);
}

}  // namespace

// --- the history chart ---------------------------------------------------------------------

CViewCtrlFlow::GraphHist::GraphHist() : CGraphWindow("Graph_HistData"), CDbNotify(100) {
  SetTitle(TableText(kTextHistoryTitle).c_str());
}

void CViewCtrlFlow::GraphHist::OnDbNotify(std::uint32_t id, std::int32_t /*data*/) {
  if (id == kDbNotifyHistory) Redraw();
}

void CViewCtrlFlow::GraphHist::SetVerticalScale(double scale) {
  if (!IsUsableScale(scale)) return;  // a scale of 0 would make every point infinite
  scale_ = scale;
  // Only marks the set-up as due. The Y labels and the points both change in the next Redraw(), so
  // they stay in step with each other.
  setupDone_ = false;
  update();
}

void CViewCtrlFlow::GraphHist::ShowLines(Line raw, Line filtered) {
  // Remembered as well as applied, because Redraw() sets the channels again after each set-up.
  showRaw_ = raw == Line::kShown;
  showFiltered_ = filtered == Line::kShown;
  ShowChannel(0, showRaw_);
  ShowChannel(1, showFiltered_);
  update();
}

std::int32_t CViewCtrlFlow::GraphHist::ChartValue(float value) const {
  return ScaledChartValue(value, scale_);
}

void CViewCtrlFlow::GraphHist::Redraw() {
  CTargetDataMgr* target = GetTargetDataMgr();
  // Without a data manager there is nothing to draw, and the chart stays as it is.
  if (!target) return;
  try {
    HistDataSnapshot history = target->GetHistData(0);
    if (!setupDone_) {
      // Sizing happens once, while raw_ is empty; later set-ups after a scale change skip this
      // block and so keep the zoom. With 600 values the data range is 0 to 600 and the X labels
      // run from -600 to 0.
      if (raw_.empty() && history.values > 0) {
        n_ = history.values;
        raw_.assign(static_cast<std::size_t>(n_), 0);
        filtered_.assign(static_cast<std::size_t>(n_), 0);
        SetDataRange(0, n_, -1000, 1000);
        SetXScale("%.0f", -n_, 0, ScaleLabels::kShown);
        SetZoom(10);
      }
      setupDone_ = true;
      SetYScale(ScaleFormat(scale_), -scale_, scale_, ScaleLabels::kShown);
      // The lines the operator chose, which a new set-up must not switch back on.
      ShowChannel(0, showRaw_);
      ShowChannel(1, showFiltered_);
    }

    // Read again on each redraw, so a changed period reaches the caption and the X labels. A
    // period of 250 ms gives "(0.25 s/sample)"; 0 gives no X caption.
    periodMs_ = HistorySamplePeriod(*target);
    const std::string xCaption =
        periodMs_ > 0 ? FormatString("hh:mm:ss (%.2f s/sample)", periodMs_ / 1000.0) : "";
    SetAxisLabels(periodMs_ > 0 ? xCaption.c_str() : nullptr,
                  target->GetDisplayQuantityText().c_str());

    // The arrays keep the size of the first history seen.
    const std::size_t count = std::min({raw_.size(), history.first.size(), history.second.size()});
    // Cutting both vectors to the common count makes their sizes equal to the spans below, which
    // ConvertScrolled() requires before it reuses anything.
    history.first.resize(count);
    history.second.resize(count);
    // The stored chart values hold for one scale only. Emptying the remembered histories makes the
    // size check in ConvertScrolled() fail, which forces a full conversion.
    if (shownScale_ != scale_) {
      shownRaw_.clear();
      shownFiltered_.clear();
    }
    // Places moved since the last conversion. The subtraction is unsigned, so a counter that went
    // back gives a huge shift and thus a full conversion rather than a bad index.
    const std::uint64_t shift = history.scrolled - shownScrolled_;
    const std::span<std::int32_t> raw(raw_.data(), count), filtered(filtered_.data(), count);
    ConvertScrolled(history.first, shownRaw_, shift, scale_, raw);
    ConvertScrolled(history.second, shownFiltered_, shift, scale_, filtered);
    // Recorded only after both lines are converted, so that the next shift is counted from the
    // history they hold.
    shownScrolled_ = history.scrolled;
    shownScale_ = scale_;
    // raw_ and filtered_ are sized only once, so these pointers stay the same from one redraw to
    // the next.
    SetChannelData(0, raw_.data(), raw_.size());
    SetChannelData(1, filtered_.data(), filtered_.size());
    repaint_.Request();
  } catch (const std::exception&) {
    // The chart keeps its previous lines.
  }
}

void CViewCtrlFlow::GraphHist::OnViewChanged(int start, int end) {
  // The view is given in sample positions from 0 to n_, while the labels count back from the
  // newest. With n_ = 1000, a view of 900 to 1000 is labelled -100 to 0.
  SetXScale("%.0f", start - n_, end - n_, ScaleLabels::kShown);
}

void CViewCtrlFlow::GraphHist::OnFormatXLabel(std::string& text, double value, double, double) {
  // Leaves the text as it came in when no period is known or the value is not finite.
  if (periodMs_ <= 0 || !std::isfinite(value)) return;
  // Whole seconds before the newest sample.
  const auto s = static_cast<long long>(-value * periodMs_ / 1000.0);
  const long long hours = s / 3600;
  if (hours <= 0)
    text = FormatString("-%lld:%02lld", s / 60 % 60, s % 60);
  else
    text = FormatString("-%lld:%02lld:%02lld", hours, s / 60 % 60, s % 60);
}

void CViewCtrlFlow::GraphHist::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(TableQText(kTextMenuSaveHistory))->setData(kCmdSaveHistory);
  menu.addAction(TableQText(kTextMenuClearHistory))->setData(kCmdClearHistory);
  // exec() returns null when the menu is closed without a choice. The command number travels in
  // the action's data, so OnContextCommand() can also be called without the menu.
  if (QAction* chosen = menu.exec(event->globalPos())) OnContextCommand(chosen->data().toInt());
}

void CViewCtrlFlow::GraphHist::OnContextCommand(int command) {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  if (command == kCmdSaveHistory) {
    SaveHistory();
  } else if (command == kCmdClearHistory) {
    if (MessageBoxById(kTextClearHistoryQuestion, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
      return;
    target->ClearHistory();
    // Redraws at once so that the chart does not wait for the next history notification.
    Redraw();
  }
}

void CViewCtrlFlow::GraphHist::SaveHistory() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  // The snapshot is taken before the file dialog opens, so samples arriving while it is open are
  // not in the file.
  const HistDataSnapshot history = target->GetHistData(0);
  // Keeps the count between 0 and the buffer size, so the start index below cannot wrap. With 1000
  // values and a fill count of 250, the loop writes indices 750 to 999.
  const int points = std::clamp(history.fillCount, 0, static_cast<int>(history.first.size()));
  if (points == 0) {
    MessageBoxById(kTextNoHistoryData, MB_OK | MB_ICONINFORMATION, this);
    return;
  }
  const std::string filter = TableText(kTextCsvFilter);
  CFileDialogZm dialog(FileDialogKind::kSave, ".csv", nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;

  try {
    std::ostringstream out;
    // The classic locale gives a decimal point and no digit grouping, whatever the global locale
    // is.
    out.imbue(std::locale::classic());
    out << "Historical Data File - " << target->GetDisplayQuantityText()
        << " - Number of points = " << points << '\n';
    // The newest points, oldest first.
    for (std::size_t i = history.first.size() - static_cast<std::size_t>(points);
         i < history.first.size(); ++i)
      out << history.first[i] << '\n';
    // The text is complete in memory before anything is written. A failed write is thrown, so it
    // reaches the operator through the same handler as other errors.
    if (!platform::WriteFileAtomically(dialog.GetPathName(), out.str()))
      throw IdException(kTextUnableToWriteFile, dialog.GetPathName());
  } catch (const std::exception& error) {
    ShowExceptionMessage(error, MB_OK, this);
  }
}

// --- the view -------------------------------------------------------------------------------

CViewCtrlFlow::CViewCtrlFlow(QWidget* parent)
    : QWidget(parent), notify_(this, &CViewCtrlFlow::OnCtrlFlowNotify), graph_(new GraphHist) {
  // Must come first: OnInitDialog() fills the controls and replaces the chart frame created here.
  BuildLayout();
  OnInitDialog();
}

void CViewCtrlFlow::BuildLayout() {
  auto* controls = new QHBoxLayout;
  auto addLabelled = [&](std::uint32_t labelId, QWidget* control) {
    controls->addWidget(new QLabel(TableQText(labelId), this));
    controls->addWidget(control);
  };
  scale_ = new QComboBox(this);
  SetControlId(scale_, kIdScale);
  addLabelled(kTextLabelScale, scale_);
  zoom_ = new QComboBox(this);
  SetControlId(zoom_, kIdZoom);
  addLabelled(kTextLabelZoom, zoom_);
  controls->addSpacing(12);

  setZero_ = new QPushButton(TableQText(kTextButtonSetZero), this);
  SetControlId(setZero_, kIdSetZero);
  controls->addWidget(setZero_);
  zeroOffset_ = new QLineEdit(this);
  SetControlId(zeroOffset_, kIdZeroOffset);
  zeroOffset_->setReadOnly(true);
  const QString widestOffset = QStringLiteral("-0000.000");
  // Wide enough for the longest expected text in the current font, with 12 pixels to spare.
  zeroOffset_->setMaximumWidth(zeroOffset_->fontMetrics().horizontalAdvance(widestOffset) + 12);
  controls->addWidget(zeroOffset_);
  controls->addSpacing(12);

  // The check boxes carry their caption before the box.
  auto makeCheck = [&](std::uint32_t textId, int id) {
    auto* box = new QCheckBox(TableQText(textId), this);
    box->setLayoutDirection(Qt::RightToLeft);
    SetControlId(box, id);
    controls->addWidget(box);
    return box;
  };
  filtered_ = makeCheck(kTextCheckFiltered, kIdFiltered);
  showRaw_ = makeCheck(kTextCheckShowRaw, kIdShowRaw);

  // The filter length stays out of sight, as the instrument's filter is set elsewhere.
  filterLength_ = new QLineEdit(this);
  SetControlId(filterLength_, kIdFilterLength);
  filterLength_->setEnabled(false);
  filterLength_->hide();
  filterSpin_ = new QSpinBox(this);
  SetControlId(filterSpin_, kIdFilterSpin);
  filterSpin_->hide();
  controls->addStretch(1);

  // An empty frame that only marks the chart's place until OnInitDialog() creates the chart on its
  // id.
  auto* chartPlaceholder = new QFrame(this);
  SetControlId(chartPlaceholder, kIdChart);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(controls);
  layout->addWidget(chartPlaceholder, 1);
}

void CViewCtrlFlow::OnInitDialog() {
  zeroOffset_->setText(QStringLiteral("0.000"));
  graph_->CreateFromPlaceholder(this, kIdChart);
  graph_->setMinimumHeight(120);

  // The list must be filled before ScaleOfChoice() is called below, since that reads the number
  // from the item's text.
  for (const char* choice : kScaleChoices) scale_->addItem(QString::fromLatin1(choice));
  scale_->addItem(TableQText(kTextCustomScale));
  // A saved index outside the list is held at its nearest end, so some entry is always selected.
  const int scaleIndex = std::clamp(GetSysSettings().histGraphScaleY, 0, kCustomScaleIndex);
  scale_->setCurrentIndex(scaleIndex);
  graph_->SetVerticalScale(ScaleOfChoice(scaleIndex));
  // Has to match the check boxes: raw is ticked below, while the filtered box keeps its unticked
  // default.
  graph_->ShowLines(GraphHist::Line::kShown, GraphHist::Line::kHidden);

  FillZoomChoices(*zoom_);
  // The view opens at the fixed zoom; the saved histGraphScaleX is not read here.
  zoom_->setCurrentIndex(kInitialZoomIndex);

  filterSpin_->setRange(0, kFilterSpinMaximum);
  filterSpin_->setValue(kInitialFilterLength);
  filterLength_->setText(QString::number(kInitialFilterLength));
  showRaw_->setChecked(true);

  // Only the operator's choices act: setting the controls up above does not.
  connect(scale_, &QComboBox::activated, this, [this] { OnScaleChanged(); });
  connect(zoom_, &QComboBox::activated, this, [this] { OnZoomChanged(); });
  connect(setZero_, &QPushButton::clicked, this, [this] { OnSetZero(); });
  connect(filtered_, &QCheckBox::clicked, this, [this] { OnLineSwitch(kIdFiltered); });
  connect(showRaw_, &QCheckBox::clicked, this, [this] { OnLineSwitch(kIdShowRaw); });
  connect(filterSpin_, &QSpinBox::valueChanged, this, [this](int value) { OnFilterSpin(value); });
}

double CViewCtrlFlow::ScaleOfChoice(int index) const {
  if (index >= kCustomScaleIndex) {
    const double custom = GetSysSettings().histGraphScaleCustomValue;
    // An unusable saved value falls back to 1.0, so the chart gets a positive scale from either
    // branch.
    return IsUsableScale(custom) ? custom : kDefaultCustomScale;
  }
  const std::optional<double> value = ParseWindowDouble(scale_->itemText(index).toStdString());
  return value && IsUsableScale(*value) ? *value : kDefaultCustomScale;
}

void CViewCtrlFlow::OnCtrlFlowNotify(std::uint32_t id, std::int32_t value) {
  if (id == kDbNotifyFileRefreshed && value == kSysAuxConfigFile.id) ShowZeroOffset();
}

void CViewCtrlFlow::OnAppStartup() {
  CTargetDataMgr* target = GetTargetDataMgr();
  // Covers a file whose record is already valid at start-up, without waiting for a refresh
  // notification.
  if (target && target->GetFileMgr() &&
      IsValidFileRecord(target->GetFileMgr()->GetRecord(kSysAuxConfigFile.id)))
    ShowZeroOffset();
}

void CViewCtrlFlow::ShowZeroOffset() {
  if (CTargetDataMgr* target = GetTargetDataMgr())
    SetDlgItemTextF(this, kIdZeroOffset, "%.3f", target->GetAuxSum());
}

void CViewCtrlFlow::OnSetZero() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  QuorinFileMgrPtr manager = target->GetFileMgr();
  std::array<std::uint8_t, kRunTimeDataFile.bytes> payload{};
  // The payload itself is not used; a successful read is the condition for writing the coil. If it
  // fails, nothing is sent and no message appears.
  if (manager && manager->ReadFile(kRunTimeDataFile, payload.data(), payload.size()))
    target->WriteCoil(kZeroCoil, true);
}

void CViewCtrlFlow::OnLineSwitch(int clickedId) {
  CTargetDataMgr* target = GetTargetDataMgr();
  // The length is sent whether the box was just ticked or cleared. Text that is not an integer
  // counts as 0.
  if (clickedId == kIdFiltered && target) {
    int length = 0;
    if (auto parsed = ParseEditInteger<int>(filterLength_->text().toStdString())) length = *parsed;
    target->SetHistFilter(length);
  }
  // One line always stays.
  QCheckBox* clicked = clickedId == kIdFiltered ? filtered_ : showRaw_;
  QCheckBox* other = clickedId == kIdFiltered ? showRaw_ : filtered_;
  // If raw is the only line and is cleared, filtered gets ticked. setChecked() emits no clicked
  // signal, so this does not run the handler again.
  if (!clicked->isChecked()) other->setChecked(true);
  OnZoomChanged();
  const auto lineOf = [](const QCheckBox* box) {
    return box->isChecked() ? GraphHist::Line::kShown : GraphHist::Line::kHidden;
  };
  // Comes after the correction above, so the chart receives the final state of both boxes.
  graph_->ShowLines(lineOf(showRaw_), lineOf(filtered_));
}

void CViewCtrlFlow::OnFilterSpin(int length) {
  // The line edit is where OnLineSwitch() later reads the length, so it has to follow the spin
  // box.
  filterLength_->setText(QString::number(length));
  if (CTargetDataMgr* target = GetTargetDataMgr()) target->SetHistFilter(length);
  OnZoomChanged();
}

void CViewCtrlFlow::OnZoomChanged() {
  const int index = zoom_->currentIndex();
  // -1 means that no entry is selected; neither the settings nor the chart are touched then.
  if (index < 0) return;
  CSysSettings& settings = GetSysSettings();
  settings.histGraphScaleX = index;
  settings.SaveToRegistry();
  graph_->SetZoom(ZoomFactorOf(zoom_->itemText(index)));
}

void CViewCtrlFlow::OnScaleChanged() {
  const int index = scale_->currentIndex();
  if (index < 0) return;
  CSysSettings& settings = GetSysSettings();
  settings.histGraphScaleY = index;
  if (index == kCustomScaleIndex) {
    // Puts the popup 2 pixels below the scale list, in screen coordinates.
    const QPoint below = scale_->mapToGlobal(QPoint(0, scale_->height() + 2));
    // Starts from the custom value in use, or 1.00 when the saved one is unusable.
    CDlgPopupEditNum dialog(below, FormatString("%.2f", ScaleOfChoice(index)));
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : window();
    // A scale must be above zero: the chart divides by it.
    if (dialog.DoModal(owner) == IDOK && IsUsableScale(dialog.Value()))
      settings.histGraphScaleCustomValue = dialog.Value();
  }
  settings.SaveToRegistry();
  // Runs after a cancelled dialog too: the custom entry stays selected, and the earlier custom
  // value applies.
  graph_->SetVerticalScale(ScaleOfChoice(index));
}
