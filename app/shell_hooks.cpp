#include "app/shell_hooks.h"

#include <QApplication>

#include "app/qt_config_file_dialogs.h"
#include "app/qt_prompt_service.h"
#include "app/qt_ui_dispatcher.h"
#include "toolkit/prompt.h"
#include "toolkit/ui_hooks.h"

struct ShellHooks::Previous {
  std::shared_ptr<IUiDispatcher> dispatcher;
  std::shared_ptr<IPromptService> prompt;
  std::shared_ptr<IConfigFileDialogs> fileDialogs;
};

ShellHooks::ShellHooks()
    : dispatcher_(std::make_shared<QtUiDispatcher>()),
      prompt_(std::make_shared<QtPromptService>()),
      fileDialogs_(std::make_shared<QtConfigFileDialogs>()),
      previous_(std::make_unique<Previous>()) {
  previous_->dispatcher = SetUiDispatcher(dispatcher_);
  previous_->prompt = SetPromptService(prompt_);
  previous_->fileDialogs = SetConfigFileDialogs(fileDialogs_);
  SetBusyCursorHook([](bool busy) {
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  });
}

ShellHooks::~ShellHooks() {
  // Calls posted from now on are refused rather than queued on a vanishing application.
  dispatcher_->Close();
  SetBusyCursorHook(nullptr);
  SetConfigFileDialogs(std::move(previous_->fileDialogs));
  SetPromptService(std::move(previous_->prompt));
  SetUiDispatcher(std::move(previous_->dispatcher));
}

void ShellHooks::SetMainWindow(QWidget* window) { prompt_->SetMainWindow(window); }
