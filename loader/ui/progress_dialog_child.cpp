#include "loader/ui/progress_dialog_child.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "loader/loader_texts.h"

namespace loader {

CProgressDialogChild::CProgressDialogChild(QWidget* parent) : QWidget(parent) {
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  bar_->setProperty("controlId", 1003);
  percent_ = new QLabel("0%", this);
  percent_->setProperty("controlId", 1004);
  status_ = new QLabel(this);
  status_->setProperty("controlId", 1005);
  status_->setAutoFillBackground(true);
  cancel_ = new QPushButton(QString::fromStdString(LoaderText(kTxtCancel)), this);
  cancel_->setProperty("controlId", 2);
  connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
  auto* row = new QHBoxLayout;
  row->addWidget(bar_, 1);
  row->addWidget(percent_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  layout->addWidget(status_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  bar_->setRange(0, 100);
}

void CProgressDialogChild::Pump() { QApplication::processEvents(); }

void CProgressDialogChild::SetStatus(const std::string& text, std::int32_t colour) {
  Pump();
  QPalette palette = status_->palette();
  if (colour == -1) {
    palette = QApplication::palette(status_);
  } else {
    // The colour is a Windows COLORREF: red in the low byte.
    palette.setColor(QPalette::Window,
                     QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  }
  status_->setPalette(palette);
  status_->setText(QString::fromStdString(text));
}

void CProgressDialogChild::SetRange(int lower, int upper) {
  Pump();
  lower_ = lower;
  upper_ = upper;
  bar_->setRange(lower, upper);
  UpdatePercent();
}

void CProgressDialogChild::SetPos(int position) {
  Pump();
  position_ = position;
  bar_->setValue(std::clamp(position, lower_, upper_));
  UpdatePercent();
}

void CProgressDialogChild::StepIt() { SetPos(position_ + 1); }

void CProgressDialogChild::SetMarquee(bool on) {
  Pump();
  if (on)
    bar_->setRange(0, 0);
  else
    bar_->setRange(lower_, upper_);
}

void CProgressDialogChild::EnableCancel(bool on) {
  Pump();
  cancel_->setEnabled(on);
}

bool CProgressDialogChild::CheckCancel() {
  Pump();
  const bool requested = cancelRequested_;
  cancelRequested_ = false;
  return requested;
}

void CProgressDialogChild::UpdatePercent() {
  if (upper_ == lower_) return;
  int value = (position_ - lower_) * 100 / (upper_ - lower_);
  if (value != 100) value %= 100;
  const QString text = QString("%1%").arg(value);
  if (percent_->text() != text) percent_->setText(text);
}

QString CProgressDialogChild::PercentText() const { return percent_->text(); }
QString CProgressDialogChild::StatusText() const { return status_->text(); }
bool CProgressDialogChild::CancelEnabled() const { return cancel_->isEnabled(); }

}  // namespace loader
