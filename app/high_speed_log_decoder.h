// Turns a high-speed log (consecutive little-endian 32-bit floats) into a text file of
// values, one per line, beside it: "<log path>.csv".
#pragma once

#include <string>

enum class HighSpeedDecodeResult {
  kDone,
  kInputFailed,   // the log cannot be opened
  kOutputFailed,  // the text file cannot be written
};

// Reads the log in blocks of 4096 bytes and writes each whole value in the classic "%g"
// form (six significant digits) and "\n"; bytes of a last, incomplete value are ignored,
// and a read error ends the text where it happened. The text file replaces an older one
// only once it is complete.
HighSpeedDecodeResult DecodeHighSpeedLogFile(const std::string& logPath);

// The text file a log decodes into.
std::string DecodedHighSpeedLogPath(const std::string& logPath);
