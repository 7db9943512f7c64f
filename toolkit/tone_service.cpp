#include "toolkit/tone_service.h"

namespace {

ServiceSlot<ITonePlayer>& Slot() {
  static ServiceSlot<ITonePlayer> slot;
  return slot;
}

}  // namespace

std::shared_ptr<ITonePlayer> SetTonePlayer(std::shared_ptr<ITonePlayer> player) {
  return Slot().Set(std::move(player));
}

void PlayTone(std::uint32_t frequencyHz, std::uint32_t milliseconds) {
  if (const std::shared_ptr<ITonePlayer> player = Slot().Get())
    player->Play(frequencyHz, milliseconds);
}
