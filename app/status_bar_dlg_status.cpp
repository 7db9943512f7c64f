#include "app/status_bar_dlg_status.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <optional>

#include "app/unit_status_text.h"
#include "comm/target_data_mgr.h"
#include "comm/ui/status_pane_label.h"
#include "comm/ui/target_diagnostics_service.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

std::string CurrentProblemTag() {
  const CTargetDataMgr* target = GetTargetDataMgr();
  std::optional<UnitInfo> unit;
  if (target && target->IsUnitValid()) unit = target->GetUnitInfo();
  return UnitProblemTag(unit ? &*unit : nullptr);
}

COLORREF BrushOf(int state) {
  switch (state) {
    case CStatusBarDlgStatus::kColourYellow: return kStatusYellow;
    case CStatusBarDlgStatus::kColourGreen: return kStatusGreen;
    case CStatusBarDlgStatus::kColourRed: return kStatusRed;
    default: break;
  }
  return 0;
}

}  // namespace

CStatusBarDlgStatus::CStatusBarDlgStatus(QWidget* parent)
    : QWidget(parent), text_(new StatusPaneLabel(this)) {
  SetControlId(text_, kStateTextId);
  text_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
}

void CStatusBarDlgStatus::OnDbNotify(std::uint32_t id, std::int32_t value) {
  if (id == kDbNotifyUnitInfo) {
    if (std::string tag = CurrentProblemTag(); !tag.empty()) {
      Show(tag, kColourRed);
      lastStatus_ = -1;
    }
    return;
  }
  if (id != kDbNotifyStatusWord) return;
  const std::uint32_t status = static_cast<std::uint32_t>(value);
  if (lastStatus_ == status || !CurrentProblemTag().empty()) return;
  lastStatus_ = status;
  // The same rule as the status bar: the top bits (OTP missing, serial flash broken) are
  // errors too.
  const OverallState state = ClassifyStatusWord(status);
  Show(GetTranslatedString(OverallStateTextId(state)), state == OverallState::kErrors ? kColourRed
                                                       : state == OverallState::kWarnings
                                                           ? kColourYellow
                                                           : kColourGreen);
}

void CStatusBarDlgStatus::Show(const std::string& text, ColourState state) {
  state_ = state;
  text_->setText(QString::fromStdString(text));
  text_->SetColours(state == kColourNone ? kNoColour : static_cast<std::int32_t>(BrushOf(state)));
}

void CStatusBarDlgStatus::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ShowTargetDiagnostics(true, kTargetDiagOperatingDataPage);
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}
