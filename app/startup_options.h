// The options the program was started with: one process-wide record, read once from the
// command line before any window exists and only read afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct StartupOptions {
  bool commDebug = false;           // -d: the communication debug monitor opens at start
  std::int32_t comPort = 0;         // -c<n>; 0: none given (above 0 overrides the setting)
  std::int32_t baudRate = 0;        // -b<n>; 0: none given (above 0 overrides the setting)
  std::string resourceLibraryPath;  // -p<path>; empty: the program's own resources only

  bool operator==(const StartupOptions&) const = default;
};

// What one reading of the arguments found. `understood` is false when an unknown option
// stopped the reading; what was set before it stays.
struct CommandLineReading {
  StartupOptions options;
  bool understood = true;
};

// Reads the arguments after the program name (args[0] is not read). An argument that does
// not start with '-' or '/' is skipped; the letter after it selects the option, with case:
// 'd', 'c', 'b', 'p'. A value follows the letter without a blank (-c3, -b19200, -p/x.rcc);
// a number is read as the C library reads a leading decimal integer, so text that is no
// number gives 0. Any other letter, or none, stops the reading.
CommandLineReading ReadCommandLine(std::span<const std::string> args);

// Reads the arguments into the process-wide record. When an unknown option stops the
// reading it shows the usage text under the caption "Command Line Arg Error" (information
// icon) and returns false; start-up goes on either way.
bool ParseCommandLine(std::span<const std::string> args);

// The process-wide record; all zero until ParseCommandLine ran.
const StartupOptions& GetStartupOptions();
