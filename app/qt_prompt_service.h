// The program's message boxes as QMessageBox: Win32 box types mapped to Qt's buttons,
// icons and default button, the pressed button returned as its Win32 id. Every box first
// closes the splash screen; a box without owner belongs to the main window.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "toolkit/prompt.h"
#include "toolkit/ui/message_box.h"

class QtPromptService : public IPromptService {
 public:
  int Show(const PromptRequest& request) override;

  // The window that owns boxes shown without owner; null before it exists.
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

  // The buttons of a box type, in their Win32 order, with the id each returns.
  using Button = MessageBoxButton;
  static std::vector<Button> ButtonsOf(std::uint32_t type);
  static QMessageBox::Icon IconOf(std::uint32_t type);

 private:
  QPointer<QWidget> mainWindow_;
};
