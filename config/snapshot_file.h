// The two forms of snapshot file (.qfd):
// - configuration files: the unit information ("SystemID") and the instrument files
//   ("QuorinFile_<id>"), written from and read into a file set (CQuorinFileMgr);
// - data snapshots: the same plus the last A/D capture ("A2dData"), the history
//   ("HistData") and, written by the save-data panel, a "Description", written from and
//   loaded into the instrument data object.
// Failures raise IdException with the texts of snapshot_storage.h.
#pragma once

#include <cstdint>
#include <filesystem>

#include "comm/quorin_file_mgr.h"
#include "config/instrument_snapshot_data.h"
#include "config/snapshot_storage.h"

// The most history values a data snapshot keeps.
inline constexpr int kSnapshotHistoryLimit = 5000;
// The A/D capture a data snapshot without a readable one loads: this many zero samples
// per direction, header word 0.
inline constexpr std::size_t kSnapshotEmptyA2dSamples = 1000;

// The unit information of a configuration file without "SystemID": zero but for firmware
// year 2005 (offset 12) and month-day 1011 (offset 14).
UnitInfo DefaultSnapshotUnitInfo();

// "SystemID" from the set's unit information, then the set's valid records of file ids 0
// to 19.
void WriteFileSetSnapshot(SnapshotStorage& storage, CQuorinFileMgr& set);
// A new file set for the file's unit information (the default one without "SystemID")
// holding every file stream that reads; missing or damaged ones stay absent. IdException
// 18104 "Invalid data in file" when no file stream reads at all (not a configuration
// file) or the unit information names a file generation this program cannot read.
QuorinFileMgrPtr ReadFileSetSnapshot(const SnapshotStorage& storage);

// "SystemID", the instrument files, "A2dData" when the capture holds samples and
// "HistData" with the newest 5000 history values at most.
void WriteInstrumentSnapshot(SnapshotStorage& storage, IInstrumentSnapshotData& data);
// Hands the unit information (when the file has one), the files 0 to 19 (absent ones as
// absent) and the A/D capture (1000 zero samples per direction when it cannot be read) to
// the data object, then the history. Without "HistData" that last step raises 18284
// "Unable to open file", with a count of 0 18109, with a count the stream does not hold
// 18104; the rest is loaded by then. A unit information of a file generation this
// program cannot read raises 18104 before anything is handed over.
void LoadInstrumentSnapshot(const SnapshotStorage& storage, IInstrumentSnapshotData& data);

// A configuration file in one call: creates the file (it replaces any file at the path
// only once it is completely written) or reads it.
void SaveFileSetSnapshot(const std::filesystem::path& path, CQuorinFileMgr& set);
QuorinFileMgrPtr LoadFileSetSnapshot(const std::filesystem::path& path);
