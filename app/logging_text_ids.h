// String-table ids of the texts of the Logging menu's dialog and commands.
#pragma once

#include <cstdint>

enum LoggingTextId : std::uint32_t {
  kTextLoggingSetupCaption = 61400,      // "Logging Setup"
  kTextLoggingEnable = 61401,            // "Enable"
  kTextLoggingInterval = 61402,          // "Logging Interval:"
  kTextLoggingIntervalUnit = 61403,      // "Sec"
  kTextLoggingDirectory = 61404,         // "Logging Directory:"
  kTextLoggingBrowse = 61405,            // "Browse..."
  kTextInvalidLoggingInterval = 61410,   // "Please enter valid Logging Interval (1 to 3600 sec)"
  kTextMissingLoggingDirectory = 61411,  // "Please enter Logging Directory"
  kTextUnableToOpenInput = 61412,        // "Unable to open input file"
  kTextUnableToOpenOutput = 61413,       // "Unable to open output file"
  kTextHighSpeedLogFilter = 61414,       // "Quorin Hi-Speed Log files (*.qhslog)|*.qhslog|..."
};
