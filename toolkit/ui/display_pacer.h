// Spaces the updates of a window that shows live data: the data may arrive with every
// reply of the instrument, the window shows it at the display's pace. The first request
// after a quiet spell runs the update at once; requests within the interval after it are
// folded into one update at the interval's end, which shows whatever is newest then (or
// at the first request after it, where no event loop runs the timer).
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

class QObject;

class DisplayPacer {
 public:
  // How often live values and charts are shown anew at most: four times a second.
  static constexpr std::chrono::milliseconds kLiveInterval{250};

  // context: the window; the update never runs after it is gone.
  DisplayPacer(QObject* context, std::function<void()> update,
               std::chrono::milliseconds interval = kLiveInterval);

  // Runs the update now, or once at the end of the running interval.
  void Request();
  // An update was asked for and has not run yet.
  bool Pending() const { return timer_.isActive(); }

 private:
  void RunNow();

  std::function<void()> update_;
  std::chrono::milliseconds interval_;
  QElapsedTimer last_;
  QTimer timer_;
};
