#include "toolkit/ui/display_pacer.h"

#include <QObject>

DisplayPacer::DisplayPacer(QObject* context, std::function<void()> update,
                           std::chrono::milliseconds interval)
    : update_(std::move(update)), interval_(interval) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, context, [this] { RunNow(); });
}

void DisplayPacer::Request() {
  if (timer_.isActive()) return;  // folded into the update already planned
  if (!last_.isValid() || std::chrono::milliseconds(last_.elapsed()) >= interval_) {
    RunNow();
    return;
  }
  timer_.start(interval_ - std::chrono::milliseconds(last_.elapsed()));
}

void DisplayPacer::RunNow() {
  last_.start();
  update_();
}
