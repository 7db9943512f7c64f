// Message boxes of the prompt service (toolkit/prompt.h) as QMessageBox: Win32 box types
// mapped to Qt's buttons, icons and default button, the pressed button returned as its
// Win32 id. Escape and the close button answer Cancel where the box has one, OK on a box
// that has only OK, as Win32 boxes do.
#pragma once

#include <QMessageBox>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/prompt.h"

class QWidget;

struct MessageBoxButton {
  QMessageBox::StandardButton standard;
  int id;
};

// The buttons of a box type, in their Win32 order, with the id each returns.
std::vector<MessageBoxButton> MessageBoxButtons(std::uint32_t type);
QMessageBox::Icon MessageBoxIcon(std::uint32_t type);

// Shows the box modally over `owner` (may be null) and returns the button id. With
// `answerAfter` nobody is there to answer (a run for a fixed time): the box writes its caption
// and text on standard error and takes its escape answer after that time.
int RunMessageBox(const PromptRequest& request, QWidget* owner,
                  std::optional<std::chrono::milliseconds> answerAfter = std::nullopt);

// A prompt service that shows every box over the request's owner.
class MessageBoxPromptService : public IPromptService {
 public:
  int Show(const PromptRequest& request) override;
};
