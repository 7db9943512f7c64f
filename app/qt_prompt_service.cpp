#include "app/qt_prompt_service.h"

#include "app/splash_screen.h"
#include "app/timed_capture.h"

std::vector<QtPromptService::Button> QtPromptService::ButtonsOf(std::uint32_t type) {
  return MessageBoxButtons(type);
}

QMessageBox::Icon QtPromptService::IconOf(std::uint32_t type) { return MessageBoxIcon(type); }

int QtPromptService::Show(const PromptRequest& request) {
  CloseSplashScreen();
  QWidget* owner = request.owner ? static_cast<QWidget*>(request.owner) : mainWindow_.data();
  // A run for a fixed time (the demo, the program's own tests) has nobody to answer boxes.
  const auto capture = TimedCaptureFromEnvironment();
  return RunMessageBox(request, owner, capture ? std::optional(capture->after) : std::nullopt);
}
