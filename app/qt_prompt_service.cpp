#include "app/qt_prompt_service.h"

#include "app/splash_screen.h"

int QtPromptService::Show(const PromptRequest& request) {
  CloseSplashScreen();
  return qtbox::Show(request, mainWindow_.data());
}
