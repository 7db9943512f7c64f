#include "comm/ui/dlg_comm_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "comm/target_data_mgr.h"
#include "comm/ui/comm_ui_text_ids.h"
#include "comm/ui/status_pane_label.h"
#include "comm/ui/target_diagnostics_service.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

}  // namespace

CDlgCommStatusBar::CDlgCommStatusBar(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(this)), status_(new StatusPaneLabel(this)) {
  SetControlId(this, kDialogId);
  SetControlId(status_, kStatusTextId);
  caption_->setText(QString::fromUtf8(GetTranslatedString(kTextCommCaption)));
  // The labels pass the double click on to the pane.
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  status_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(4);
  layout->addWidget(caption_);
  layout->addWidget(status_, 1);
  status_->SetColours(static_cast<std::int32_t>(StatusColour(errorCount_)));
}

COLORREF CDlgCommStatusBar::StatusColour(int errorCount) {
  if (errorCount <= 1) return kGreen;
  if (errorCount > 4) return kRed;
  return kYellow;
}

void CDlgCommStatusBar::OnDbNotify(std::uint32_t id, std::int32_t value) {
  if (id != kDbNotifyExchange) return;
  const CTargetDataMgr* target = GetTargetDataMgr();
  if (!target || target->IsOffline()) {
    errorCount_ = kOfflineErrorCount;
    ShowState(kTextCommOffline);
  } else if (target->IsUnitValid()) {
    // The count stops where the colour stops changing, so a long outage cannot overflow it.
    if (value == 0)
      errorCount_ = 0;
    else if (errorCount_ < kOfflineErrorCount)
      ++errorCount_;
    ShowState(errorCount_ > 1 ? kTextCommError : kTextCommOk);
  } else {
    errorCount_ = kOfflineErrorCount;
    ShowState(kTextCommError);
  }
}

void CDlgCommStatusBar::ShowState(std::uint32_t textId) {
  // Every exchange reports here: an unchanged text is not set again (that would lay out
  // and repaint the status bar each time).
  const QString text = QString::fromUtf8(GetTranslatedString(textId));
  if (status_->text() != text) status_->setText(text);
  status_->SetColours(static_cast<std::int32_t>(StatusColour(errorCount_)));
}

void CDlgCommStatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ShowTargetDiagnostics(true, kTargetDiagCommStatusPage);
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}
