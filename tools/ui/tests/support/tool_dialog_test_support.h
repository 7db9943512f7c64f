// What the tool dialogs' tests share: running the event loop until a condition holds while
// a dialog talks to the simulated instrument, and a simulated first-generation instrument.
#pragma once

#include <QApplication>
#include <chrono>
#include <functional>

#include "sim/instrument.h"

// Delivers events until `done` holds; false when `timeout` passed first.
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::seconds timeout = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// An instrument reporting data-file version 1: file 4 version 1 holds its output words.
inline sim::InstrumentConfig FirstGenerationInstrument() {
  sim::InstrumentConfig config;
  config.unit.generation = 1;
  return config;
}
