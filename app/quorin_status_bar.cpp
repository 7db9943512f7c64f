/*
 * Turns data notifications into the texts, colours and tool tips of a row of status panes, and
 * double-clicks on those panes into commands. AttachStatusBar has to run first, since
 * notifications are dropped while there are no panes. OnDbNotify then works out a record for each
 * pane concerned, and SetPaneRecord compares it with the stored one, so a label is touched only
 * when its contents change. Clicks take the other direction, from the labels through the event
 * filter to a signal or the diagnostics window.
 */
#include "app/quorin_status_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>

#include "app/cmd_proc_logging.h"
#include "app/command_ids.h"
#include "app/edition_options.h"
#include "app/status_text_ids.h"
#include "app/unit_status_text.h"
#include "comm/flash_file_record.h"
#include "comm/target_data_mgr.h"
#include "comm/ui/dlg_comm_status_bar.h"
#include "comm/ui/target_diagnostics_service.h"
#include "toolkit/quorin_status_bar_overide.h"
#include "toolkit/sys_settings.h"
#include "toolkit/translated_strings.h"

namespace {

std::string Text(std::uint32_t id) { return GetTranslatedString(id); }

std::int32_t Colour(COLORREF colour) { return static_cast<std::int32_t>(colour); }

// Qt breaks tool-tip lines at "\n".
QString ToolTipText(const std::string& text) {
  QString tip = QString::fromStdString(text);
  tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return tip;
}

}  // namespace

CQuorinStatusBar::CQuorinStatusBar(QWidget* parent)
    : QStatusBar(parent), highSpeed_(&IsHighSpeedLoggingOn) {}

void CQuorinStatusBar::AttachStatusBar(QMainWindow* frame) {
  if (frame) frame->setStatusBar(this);
  // A further call only hands the bar to the frame; the panes are built once.
  if (!panes_.empty()) return;
  ready_ = new QLabel(QString::fromStdString(Text(kTextStatusReady)), this);
  addWidget(ready_, 1);
  // A pane fits its sample text in the bar's font, plus half the font's height.
  const QFontMetrics metrics(font());
  auto widthOf = [&](const char* sample) {
    return metrics.horizontalAdvance(QString::fromLatin1(sample)) + metrics.height() / 2;
  };
  // Permanent widgets line up in the order they are added, so these calls fix the order from left
  // to right.
  AddPane(kPaneSerial, widthOf("!SN=4444AAAA"));
  AddPane(kPaneKavix, widthOf("!Kavix"));
  AddPane(kPaneVersion, widthOf("!Ver=2005.0131"));
  AddPane(kPaneLogging, widthOf("!Log"));
  AddPane(kPaneState, kStatePaneWidth);
  comm_ = new CDlgCommStatusBar(this);
  comm_->setFixedWidth(kCommPaneWidth);
  addPermanentWidget(comm_);

  // This overwrites an earlier SetKavixPaneShown, so that call has to come after attaching.
  kavixPane_ = GetEditionOptions().kavix != 0;
  const CSysSettings& settings = GetSysSettings();
  ShowLoggingIndication(settings.logEnable != 0 && !settings.logDirectory.empty() ? kLoggingOn
                                                                                  : kLoggingNone);
}

StatusPaneLabel* CQuorinStatusBar::AddPane(int pane, int width) {
  auto* label = new StatusPaneLabel(this);
  label->setFixedWidth(width);
  // The label's mouse events reach eventFilter this way. The communication pane gets no filter and
  // is not in panes_, so its double-clicks are not handled here.
  label->installEventFilter(this);
  addPermanentWidget(label);
  panes_[pane] = label;
  return label;
}

bool CQuorinStatusBar::SetPaneRecord(int pane, const StatusPaneRecord& record) {
  // A pane without a record gets an empty one here, so setting an empty record on it counts as no
  // change.
  StatusPaneRecord& stored = records_[pane];
  if (stored == record) return false;
  stored = record;
  auto it = panes_.find(pane);
  // The record of a pane that has no label is still kept, and counts as changed.
  if (it == panes_.end()) return true;
  StatusPaneLabel* label = it->second;
  label->setText(QString::fromStdString(record.text));
  label->setToolTip(ToolTipText(record.toolTip));
  label->SetColours(record.background, record.textColour);
  return true;
}

StatusPaneRecord CQuorinStatusBar::PaneRecord(int pane) const {
  auto it = records_.find(pane);
  return it == records_.end() ? StatusPaneRecord{} : it->second;
}

QWidget* CQuorinStatusBar::PaneWidget(int pane) const {
  if (pane == kPaneMessage) return ready_;
  if (pane == kPaneComm) return comm_;
  auto it = panes_.find(pane);
  return it == panes_.end() ? nullptr : it->second;
}

void CQuorinStatusBar::OnDbNotify(std::uint32_t id, std::int32_t value) {
  if (panes_.empty()) return;
  if (id == kDbNotifyUnitInfo) {
    const CTargetDataMgr* target = GetTargetDataMgr();
    // Without a valid unit the whole notification ends here: the unit panes keep their last
    // contents, and logging and state are not refreshed either.
    if (!target || !target->IsUnitValid()) return;
    ShowUnitPanes();
  }
  // High-speed logging takes precedence over ordinary logging in the one pane they share.
  const bool highSpeed = highSpeed_ && highSpeed_();
  ShowLoggingIndication(highSpeed                         ? kLoggingHighSpeed
                        : GetSysSettings().logEnable != 0 ? kLoggingOn
                                                          : kLoggingNone);
  ShowOverallState(id, value);
}

// The caller must have checked that there is a target with a valid unit; the pointer is used here
// without a test.
void CQuorinStatusBar::ShowUnitPanes() {
  const CTargetDataMgr* target = GetTargetDataMgr();
  const UnitInfo unit = target->GetUnitInfo();
  if (kavixPane_) {
    // The payload span points into this record, so the pointer has to stay in scope until the tool
    // tip is made. With no record the span stays empty.
    const FlashFileRecordPtr kavix = target->KavixCfgRecord();
    std::span<const std::uint8_t> payload;
    if (kavix) payload = {FileRecordPayload(kavix.get()), FileRecordPayloadBytes(kavix.get())};
    bool initialised = false;
    StatusPaneRecord record{Text(kTextKavixPane), KavixPaneToolTip(payload, initialised)};
    if (!initialised) record.background = Colour(kStatusYellow);
    SetPaneRecord(kPaneKavix, record);
  }
  StatusPaneRecord version{VersionPaneText(unit), VersionPaneToolTip(unit)};
  if (unit.SoftwareVersion() == 0) version.background = Colour(kVersionUnreleased);
  SetPaneRecord(kPaneVersion, version);
  SetPaneRecord(kPaneSerial, {SerialPaneText(unit), unit.IdentityText()});
}

void CQuorinStatusBar::ShowLoggingIndication(LoggingIndication indication) {
  // The text is looked up only on a change. Going back to kLoggingNone stores an empty record,
  // which clears the pane.
  if (indication == logging_) return;
  logging_ = indication;
  StatusPaneRecord record;
  if (indication == kLoggingHighSpeed)
    record.text = Text(kTextHighSpeedLogging);
  else if (indication == kLoggingOn)
    record.text = Text(kTextLogging);
  SetPaneRecord(kPaneLogging, record);
}

void CQuorinStatusBar::ShowOverallState(std::uint32_t id, std::int32_t value) {
  const CTargetDataMgr* target = GetTargetDataMgr();
  std::optional<UnitInfo> unit;
  if (target && target->IsUnitValid()) unit = target->GetUnitInfo();
  StatusPaneRecord record;
  // A problem with the unit outranks everything else and is looked for on any notification. After
  // it come the override text and then the classified status word, both only for a status word
  // notification.
  if (std::string tag = UnitProblemTag(unit ? &*unit : nullptr); !tag.empty()) {
    record.text = std::move(tag);
    record.background = Colour(kStatusRed);
  } else if (id == kDbNotifyStatusWord) {
    if (std::optional<std::string> text = StatusBarOverrideText()) {
      record.text = std::move(*text);
      record.background = Colour(kStatusOverrideGreen);
    } else {
      // The word travels as a signed number; the cast restores its bits, so -1 becomes 0xFFFFFFFF.
      const OverallState state = ClassifyStatusWord(static_cast<std::uint32_t>(value));
      record.text = Text(OverallStateTextId(state));
      record.background = Colour(OverallStateColour(state));
    }
  }
  // A notification with nothing to say about the state leaves the pane alone, so a problem tag
  // stays until a later notification brings another text.
  if (record.text.empty()) return;
  // The bits come from the target's stored status word, not from value, because value is a status
  // word in only one kind of notification.
  record.toolTip = FormatStatusBits(target ? target->StatusWord() : 0);
  SetPaneRecord(kPaneState, record);
}

bool CQuorinStatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (const auto& [pane, label] : panes_) {
      if (label != watched) continue;
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Other buttons go on to the base class. A left double-click is consumed even on a pane that
      // has no action.
      if (mouse->button() != Qt::LeftButton) break;
      OnPaneDoubleClicked(pane, mouse->modifiers());
      return true;
    }
  }
  return QStatusBar::eventFilter(watched, event);
}

void CQuorinStatusBar::OnPaneDoubleClicked(int pane, Qt::KeyboardModifiers modifiers) {
  switch (pane) {
    case kPaneKavix: emit commandPosted(kCmdPidDiagnostics); break;
    case kPaneLogging:
      emit commandPosted(modifiers.testFlag(Qt::ShiftModifier) ? kCmdLoggingEnable
                                                               : kCmdLoggingSetup);
      break;
    case kPaneState: ShowTargetDiagnostics(true, kTargetDiagOperatingDataPage); break;
    default: break;
  }
}
