/*
 * Writes the text to standard error before it looks for a display, because a QApplication that
 * cannot start its platform ends the process.
 */
#include "launcher/ui/launch_failure_box.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "launcher/main_program_launch.h"

namespace {

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // These platforms show nothing on a screen, so nobody could close the box.
  if (platform &&
      (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

void ShowLaunchFailure(int argc, char** argv) {
  std::cerr << kLaunchFailureCaption << ": " << kLaunchFailureText << "\n";
  if (!HasDisplay()) return;
  // Qt only on this path: a launcher that starts the program never opens the display.
  QApplication application(argc, argv);
  QMessageBox::critical(nullptr, kLaunchFailureCaption, kLaunchFailureText);
}
