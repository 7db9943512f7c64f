// Writing a data snapshot of the instrument data object: the file is named after the local
// time of the save ("QD_20090302_090503.qfd"), with "_1", "_2" ... added when a snapshot of
// that second exists already, so that no earlier snapshot is replaced.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

class IInstrumentSnapshotData;

// The first name of that second that no file in the folder has.
std::filesystem::path UniqueDataSnapshotPath(const std::filesystem::path& folder,
                                             const std::tm& localTime);

// Writes the unit information, files, A/D capture and history of `data` with a
// "Description" of the current time and the comment. The file appears only once it is
// complete: a failure (IdException with the snapshot file's texts) leaves nothing in the
// folder. Returns the path written.
std::filesystem::path WriteDataSnapshot(const std::filesystem::path& folder,
                                        const std::string& comment, IInstrumentSnapshotData& data,
                                        const std::tm& localTime);
