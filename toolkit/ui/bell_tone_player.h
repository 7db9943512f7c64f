// The tone player of the desktop: a tone rings the desktop's bell (the window system has
// no pitch or length for it) and lasts as long as it was asked to, so that two tones in a
// row stay two.
#pragma once

#include "toolkit/tone_service.h"

class CBellTonePlayer final : public ITonePlayer {
 public:
  void Play(std::uint32_t frequencyHz, std::uint32_t milliseconds) override;
};
