/*
 * Searches the named table linearly by id: 4 gives the version 2 layout, 14 (not listed) null.
 */
#include "comm/instrument_files.h"

#include <algorithm>

const InstrumentFile* FindInstrumentFile(int fileId) {
  auto it = std::find_if(kNamedInstrumentFiles.begin(), kNamedInstrumentFiles.end(),
                         [fileId](const InstrumentFile& file) { return file.id == fileId; });
  return it == kNamedInstrumentFiles.end() ? nullptr : &*it;
}
