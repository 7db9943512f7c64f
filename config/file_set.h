// The twenty-slot record array (one shared record per file id, empty when made) that the
// calibration tools and plug-ins read a linearization table into: the slots of the XML
// configuration file object serve, with its file-id check ("Invalid file id").
#pragma once

#include <filesystem>

#include "config/xml_config_file.h"

using FileSet = CXmlConfigFile;

// Reads a linearization CSV file into slot `slot` (only 11 takes one); throws
// ConfigFileError with the reader's message.
inline void ReadLinearizationCsv(FileSet& set, int slot, const std::filesystem::path& path) {
  set.ImportFile(slot, path);
}
