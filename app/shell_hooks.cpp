/*
 * Puts Qt implementations behind the process-wide hooks for as long as one object lives. The
 * constructor hands each implementation to its setter and keeps what the setter returns; the
 * destructor first closes the dispatcher and then gives the kept values back. The object also
 * holds its own pointers to the implementations, through which it closes the dispatcher and passes
 * on the main window.
 */
#include "app/shell_hooks.h"

#include <QApplication>
#include <QCoreApplication>

#include "app/qt_config_file_dialogs.h"
#include "app/qt_prompt_service.h"
#include "app/qt_transfer_progress.h"
#include "app/qt_ui_dispatcher.h"
#include "comm/quorin_file_mgr.h"
#include "config/ui/hmi_plugin_dialogs_qt.h"
#include "toolkit/prompt.h"
#include "toolkit/ui_hooks.h"

// What the setters returned at installation. Defined here, ahead of the destructor, because the
// unique_ptr needs the complete type to delete it.
struct ShellHooks::Previous {
  std::shared_ptr<IUiDispatcher> dispatcher;
  std::shared_ptr<IPromptService> prompt;
  std::shared_ptr<IConfigFileDialogs> fileDialogs;
  std::shared_ptr<ITransferProgressFactory> progress;
  std::shared_ptr<IHmiPluginDialogs> pluginDialogs;
  UnsupportedGenerationHandler unsupportedGeneration;
};

ShellHooks::ShellHooks()
    : dispatcher_(std::make_shared<QtUiDispatcher>()),
      prompt_(std::make_shared<QtPromptService>()),
      fileDialogs_(std::make_shared<QtConfigFileDialogs>()),
      progress_(std::make_shared<QtTransferProgressFactory>()),
      pluginDialogs_(std::make_shared<CHmiPluginDialogsQt>()),
      previous_(std::make_unique<Previous>()) {
  previous_->dispatcher = SetUiDispatcher(dispatcher_);
  previous_->prompt = SetPromptService(prompt_);
  previous_->fileDialogs = SetConfigFileDialogs(fileDialogs_);
  previous_->progress = SetTransferProgressFactory(progress_);
  previous_->pluginDialogs = SetHmiPluginDialogs(pluginDialogs_);
  // Reported from the worker: the operator is told on the user-interface thread, and the
  // event loop ends with code 1 so that the normal teardown stops every worker.
  previous_->unsupportedGeneration = SetUnsupportedGenerationHandler([] {
    UiPost([] {
      MessageBoxNarrowText(kUnsupportedGenerationText, MB_OK | MB_ICONINFORMATION);
      QCoreApplication::exit(1);
    });
  });
  // Qt stacks override cursors, so each call with true needs one with false; nested busy sections
  // then keep the wait cursor until the outermost ends.
  SetBusyCursorHook([](bool busy) {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  });
}

ShellHooks::~ShellHooks() {
  // Calls posted from now on are refused rather than queued on a vanishing application.
  dispatcher_->Close();
  // No earlier busy-cursor hook was kept, so this one is cleared instead of restored.
  SetBusyCursorHook(nullptr);
  // From here the hooks go back in reverse order of installation. The dispatcher comes last, so
  // calls posted meanwhile still meet the closed one.
  SetUnsupportedGenerationHandler(std::move(previous_->unsupportedGeneration));
  SetHmiPluginDialogs(std::move(previous_->pluginDialogs));
  SetTransferProgressFactory(std::move(previous_->progress));
  SetConfigFileDialogs(std::move(previous_->fileDialogs));
  SetPromptService(std::move(previous_->prompt));
  SetUiDispatcher(std::move(previous_->dispatcher));
}

// Null is allowed: the shell passes it before it destroys the frame, so that no pointer to it
// stays behind.
void ShellHooks::SetMainWindow(QWidget* window) {
  prompt_->SetMainWindow(window);
  progress_->SetMainWindow(window);
}
