/*
 * Reads a capture request from two environment variables and carries it out on a one-shot timer.
 * When the timer fires, the window's title is written and its picture saved if asked for, and only
 * then is the window closed and the application told to quit. The application object must exist
 * before a request is armed.
 */
#include "app/timed_capture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <iostream>

#include "platform/paths.h"
#include "platform/text.h"

std::optional<TimedCaptureRequest> TimedCaptureFromEnvironment() {
  const char* screenshot = std::getenv("QUORIN_SCREENSHOT");
  const char* after = std::getenv("QUORIN_QUIT_AFTER_MS");
  const bool hasScreenshot = screenshot && *screenshot;
  if (!hasScreenshot && !(after && *after)) return std::nullopt;
  TimedCaptureRequest request;
  if (after && *after) {
    const auto ms = platform::ParseNumber<std::int64_t>(after);
    // A time that is negative or not a number drops the whole request, the screenshot included.
    if (!ms || *ms < 0) return std::nullopt;
    request.after = std::chrono::milliseconds(*ms);
  }
  if (hasScreenshot) request.screenshot = std::filesystem::path(screenshot);
  return request;
}

bool SaveWindowPicture(QWidget* window, const std::filesystem::path& path) {
  if (window == nullptr) return false;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Encoding goes to memory first, so a failure here leaves an existing file as it was.
  if (!window->grab().save(&buffer, "PNG")) return false;
  return platform::WriteFileAtomically(path, std::string_view(png.constData(), png.size()));
}

void ArmTimedCapture(QWidget* window, const TimedCaptureRequest& request) {
  // The window may be gone when the timer fires; the picture then fails, but the program still
  // quits.
  QPointer<QWidget> target(window);
  QTimer::singleShot(request.after, QCoreApplication::instance(), [target, request] {
    if (target)
      std::cerr << "QuorinLink: window title '" << target->windowTitle().toStdString() << "'\n";
    if (request.screenshot) {
      if (SaveWindowPicture(target, *request.screenshot))
        std::cerr << "QuorinLink: saved " << request.screenshot->string() << "\n";
      else
        std::cerr << "QuorinLink: could not save " << request.screenshot->string() << "\n";
    }
    // Closing runs the main window's own close handling; quit also ends any box still open.
    if (target) target->close();
    QCoreApplication::quit();
  });
}
