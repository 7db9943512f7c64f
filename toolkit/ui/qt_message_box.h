// A prompt request shown as a QMessageBox: Win32 box types mapped to Qt's buttons, icons and
// default button, the pressed button returned as its Win32 id. Every program and library
// that shows boxes with Qt shows them through this.
#pragma once

#include <QMessageBox>
#include <QWidget>
#include <vector>

#include "toolkit/prompt.h"

namespace qtbox {

// The buttons of a box type, in their Win32 order, with the id each returns.
struct Button {
  QMessageBox::StandardButton standard;
  int id;
};
std::vector<Button> ButtonsOf(std::uint32_t type);
QMessageBox::Icon IconOf(std::uint32_t type);

// Shows the box modally over `owner` (the request's own owner when it has one).
int Show(const PromptRequest& request, QWidget* owner);

}  // namespace qtbox

// A prompt service of plain boxes, for a library that brings its own dialogs; without a
// Qt application (a program without windows) no box is shown and the answer is 0.
class QtMessageBoxService : public IPromptService {
 public:
  int Show(const PromptRequest& request) override;
};
