// A command to the instrument that the caller waits for: one scan item to the configured
// address, run by the communication worker, with a number of attempts and a time-out for
// the whole wait. The calibration, diagnostics and Kavix tools send their commands through
// it.
#pragma once

#include <cstdint>
#include <memory>

class CQuorinFileMgr;
class CTargetDataMgr;

// True when the instrument answered; false without a worker, on a failed exchange or when
// the time-out passed first. `parameter` is the command's 16-bit parameter (1 for most
// commands, 0 for an A/D capture); a file write (0x6602) sends its record from `files`
// when one is given, else from the data object's own file manager.
bool RunInstrumentCommand(CTargetDataMgr& target, std::uint16_t command, std::uint32_t argument,
                          int attempts, int timeoutMs, std::uint16_t parameter = 1,
                          std::shared_ptr<CQuorinFileMgr> files = nullptr);
