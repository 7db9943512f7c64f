/*
 * Picks an unused file name from the time of the save and writes the description and then the
 * instrument data into a new snapshot storage, which is closed before the path is returned.
 */
#include "views/data_snapshot_writer.h"

#include <system_error>

#include "config/snapshot_file.h"
#include "config/snapshot_records.h"
#include "config/snapshot_storage.h"
#include "toolkit/ui/format_string.h"

std::filesystem::path UniqueDataSnapshotPath(const std::filesystem::path& folder,
                                             const std::tm& t) {
  // tm_year counts from 1900 and tm_mon from 0: 109 and 2 give 2009 and 03.
  const std::string stem = FormatString("QD_%d%02d%02d_%02d%02d%02d", t.tm_year + 1900,
                                        t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::filesystem::path path = folder / (stem + ".qfd");
  std::error_code error;
  // Each try starts from the bare stem, giving "_1", then "_2", not "_1_2". With the error_code
  // overload a failed query does not throw but reads as "not there", which ends the loop.
  for (int suffix = 1; std::filesystem::exists(path, error); ++suffix)
    path = folder / FormatString("%s_%d.qfd", stem.c_str(), suffix);
  return path;
}

std::filesystem::path WriteDataSnapshot(const std::filesystem::path& folder,
                                        const std::string& comment, IInstrumentSnapshotData& data,
                                        const std::tm& localTime) {
  const std::filesystem::path path = UniqueDataSnapshotPath(folder, localTime);
  SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kCreate);
  // A snapshot without its description is still worth keeping.
  storage.WriteRecordStream(kDescriptionStream, SnapshotDescription::Now(comment).Encode());
  WriteInstrumentSnapshot(storage, data);
  storage.Close();
  return path;
}
