// The loader's trace log: lines tagged "{QLO}" after the time.
#pragma once

#include "toolkit/logging.h"

namespace loader {

// The stream of one level (Logging::ErrIndex, ...), its line prefix already written.
Logging::LogStream& Log(int levelIndex);

}  // namespace loader
