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

}  // namespace sim
