// A command to the instrument that the caller waits for: one scan item run by the
// communication worker, with a number of attempts and a time-out for the whole wait.
#pragma once

#include <cstdint>

class CTargetDataMgr;

// True when the instrument answered; false without a worker, on a failed exchange or when
// the time-out passed first.
bool RunInstrumentCommand(CTargetDataMgr& target, std::uint16_t command, std::uint32_t argument,
                          int attempts, int timeoutMs);
