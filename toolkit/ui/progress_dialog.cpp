#include "toolkit/ui/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>
#include <functional>

#include "platform/text.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

std::atomic<int> openWindows{0};

// "%ld of %ld" with the numbers put in by hand: the format comes from a string table, and
// a table text must never reach printf.
std::string CounterText(int position, int high) {
  std::string format = ControlText(kTextProgressCount);
  const std::string numbers[] = {platform::FormatInt(position), platform::FormatInt(high)};
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (next < 2 && format.compare(i, 3, "%ld") == 0) {
      text += numbers[next++];
      i += 2;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace

// The window itself: Cancel, Escape and the close button raise the flag and keep it open.
class CProgressDialog::ProgressWindow : public QDialog {
 public:
  ProgressWindow(QWidget* parent, std::function<void()> onCancel)
      : QDialog(parent), onCancel_(std::move(onCancel)) {}

  void reject() override { onCancel_(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    onCancel_();
  }

 private:
  std::function<void()> onCancel_;
};

CProgressDialog::CProgressDialog(TextRef caption) : caption_(std::move(caption)) {}

CProgressDialog::~CProgressDialog() {
  if (open_) Close();
}

bool CProgressDialog::IsAnyOpen() { return openWindows.load() > 0; }

bool CProgressDialog::Create(QWidget* parent) {
  if (open_) return false;
  parent_ = parent;
  if (parent && parent->isEnabled()) {
    parent->setEnabled(false);
    parentDisabled_ = true;
  }
  auto* window = new ProgressWindow(parent, [this] { cancel_ = true; });
  window_ = window;
  // A window made under a disabled parent starts disabled; this one must take Cancel.
  window->setEnabled(true);
  window->setWindowTitle(QString::fromStdString(caption_.Resolve()));

  auto* message = new QLabel(window);
  message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* counter = new QLabel(ControlQText(kTextProgressCounter), window);
  counter->setAlignment(Qt::AlignCenter);
  auto* bar = new QProgressBar(window);
  bar->setTextVisible(false);
  auto* cancel = new QPushButton(ControlQText(kTextCancel), window);
  cancel->setDefault(true);
  SetControlId(message, kIdMessage);
  SetControlId(counter, kIdCounter);
  SetControlId(bar, kIdProgress);
  SetControlId(cancel, kIdCancel);
  QObject::connect(cancel, &QPushButton::clicked, window, [this] { cancel_ = true; });

  auto* layout = new QVBoxLayout(window);
  layout->addWidget(message);
  layout->addWidget(counter);
  layout->addWidget(bar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  window->setMinimumWidth(400);

  message_ = message;
  counter_ = counter;
  bar_ = bar;
  bar->setRange(low_, high_);
  bar->setValue(low_);
  position_ = low_;

  window->show();
  ++openWindows;
  open_ = true;
  return true;
}

void CProgressDialog::Close() {
  if (parentDisabled_ && parent_) parent_->setEnabled(true);
  parentDisabled_ = false;
  // Counted until closed, also when the parent took the window with it.
  if (open_) --openWindows;
  open_ = false;
  delete window_.data();
}

void CProgressDialog::SetMessage(std::string_view text) {
  if (message_) SetWindowTextIfChanged(message_, text);
}

void CProgressDialog::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
  if (bar_) bar_->setRange(low, high);
}

int CProgressDialog::SetPos(int position) {
  Pump();
  const int previous = position_;
  position_ = position;
  if (bar_) bar_->setValue(position);
  if (counter_) SetWindowTextIfChanged(counter_, CounterText(position, high_));
  return previous;
}

bool CProgressDialog::CheckCancel() {
  Pump();
  const bool cancelled = cancel_;
  cancel_ = false;
  return cancelled;
}

void CProgressDialog::Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
