// The toolkit's user-interface hooks on Qt, installed for the life of the object: posted
// calls on the event loop, message boxes as QMessageBox, file questions and the Shift and
// Ctrl keys, the wait cursor, the transfer's progress window, the plug-in selection dialogs
// and the end of the program for an instrument it cannot speak to. Made right after the application
// object and gone before it; the previous hooks come back.
#pragma once

#include <memory>

class CHmiPluginDialogsQt;
class QtConfigFileDialogs;
class QtPromptService;
class QtTransferProgressFactory;
class QtUiDispatcher;
class QWidget;

class ShellHooks {
 public:
  ShellHooks();
  ~ShellHooks();
  ShellHooks(const ShellHooks&) = delete;
  ShellHooks& operator=(const ShellHooks&) = delete;

  // The window that owns message boxes shown without owner.
  void SetMainWindow(QWidget* window);

 private:
  std::shared_ptr<QtUiDispatcher> dispatcher_;
  std::shared_ptr<QtPromptService> prompt_;
  std::shared_ptr<QtConfigFileDialogs> fileDialogs_;
  std::shared_ptr<QtTransferProgressFactory> progress_;
  std::shared_ptr<CHmiPluginDialogsQt> pluginDialogs_;
  struct Previous;
  std::unique_ptr<Previous> previous_;
};
