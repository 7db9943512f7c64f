#include "app/qt_prompt_service.h"

#include "app/splash_screen.h"

std::vector<QtPromptService::Button> QtPromptService::ButtonsOf(std::uint32_t type) { return MessageBoxButtons(type); }

QMessageBox::Icon QtPromptService::IconOf(std::uint32_t type) { return MessageBoxIcon(type); }

int QtPromptService::Show(const PromptRequest& request) {
  CloseSplashScreen();
  QWidget* owner = request.owner ? static_cast<QWidget*>(request.owner) : mainWindow_.data();
  return RunMessageBox(request, owner);
}
