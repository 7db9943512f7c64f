#include "toolkit/ui/bell_tone_player.h"

#include <QApplication>
#include <chrono>
#include <thread>

#include "toolkit/ui_hooks.h"

void CBellTonePlayer::Play(std::uint32_t /*frequencyHz*/, std::uint32_t milliseconds) {
  UiPost([] { QApplication::beep(); });
  // Off the user-interface thread the tone takes its time, as a played tone would; on it,
  // the event loop is not held up for a bell.
  if (!IsUiThread()) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
