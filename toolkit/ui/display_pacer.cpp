#include "toolkit/ui/display_pacer.h"

#include <QObject>

DisplayPacer::DisplayPacer(QObject* context, std::function<void()> update,
                           std::chrono::milliseconds interval)
    : update_(std::move(update)), interval_(interval) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, context, [this] { RunNow(); });
}

void DisplayPacer::Request() {
  const bool due = !last_.isValid() || std::chrono::milliseconds(last_.elapsed()) >= interval_;
  // A planned update whose time has come runs now, also where no event loop turns to fire
  // the timer (a test draining its own queue of posted calls).
  if (due) {
    RunNow();
    return;
  }
  if (!timer_.isActive()) timer_.start(interval_ - std::chrono::milliseconds(last_.elapsed()));
}

void DisplayPacer::RunNow() {
  timer_.stop();
  last_.start();
  update_();
}
