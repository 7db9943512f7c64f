// Tones of a given pitch and length, as stations sound their results. The program plays
// them through an installable player: the shell installs one that reaches the desktop's
// bell, tests install one that records what was asked for. Without a player, tones are
// silent.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/service_slot.h"

class ITonePlayer {
 public:
  virtual ~ITonePlayer() = default;
  // Plays one tone and returns when it has sounded (about `milliseconds` later). Called
  // from any thread.
  virtual void Play(std::uint32_t frequencyHz, std::uint32_t milliseconds) = 0;
};

// Installs the process-wide player (empty: silent) and returns the previous one.
std::shared_ptr<ITonePlayer> SetTonePlayer(std::shared_ptr<ITonePlayer> player);
using TonePlayerScope = ServiceScope<ITonePlayer, &SetTonePlayer>;

// Plays the tone through the installed player; nothing without one.
void PlayTone(std::uint32_t frequencyHz, std::uint32_t milliseconds);
