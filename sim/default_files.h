// The files a simulated instrument holds when it leaves the factory: every file id the
// program knows, with plausible contents (the configuration template's values where it has
// them). Instruments with first-generation firmware hold the 60-byte auxiliary
// configuration of version 1 and no hardware configuration file.
#pragma once

#include <map>

#include "sim/file_store.h"
#include "sim/unit_info.h"

namespace sim {

// File id -> sealed record; file 0 (run data) is left to the live measurement.
std::map<int, RecordBytes> DefaultFiles(const UnitInfoConfig& unit);

// Payload offsets of the files the simulator itself reads.
constexpr std::size_t kSysConfigHistKindOffset = 78;      // file 6: history data kind
constexpr std::size_t kSysConfigHistPeriodOffset = 80;    // file 6: ms per history sample
constexpr std::size_t kSelfTestCountOffset = 0;           // file 3: self tests run
constexpr std::size_t kSelfTestResultOffset = 2;          // file 3: 1 = passed

}  // namespace sim
