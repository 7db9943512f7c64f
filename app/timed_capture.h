// A hidden aid for the demo script and the screenshot test: with QUORIN_QUIT_AFTER_MS=<ms>
// the program closes its main window after that time, and with QUORIN_SCREENSHOT=<path>
// it first saves a PNG picture of the window there (the time then defaults to 5000 ms).
// The window's title goes to standard error then; a message box shown during such a run
// writes its text there and is answered by its escape button after the same time.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

class QWidget;

struct TimedCaptureRequest {
  std::chrono::milliseconds after{5000};
  std::optional<std::filesystem::path> screenshot;
};

// The request the environment makes; nothing when neither variable is set (or the time is
// not a number).
std::optional<TimedCaptureRequest> TimedCaptureFromEnvironment();

// Saves a PNG picture of the window at `path` (written whole, then renamed into place).
bool SaveWindowPicture(QWidget* window, const std::filesystem::path& path);

// Arms the request on the event loop for `window`.
void ArmTimedCapture(QWidget* window, const TimedCaptureRequest& request);
