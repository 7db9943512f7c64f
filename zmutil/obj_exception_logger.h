// CObjExceptionLogger (object type 100): while one exists, a processor fault or an abort
// writes a text crash report to the log file before the signal goes on to the handler that
// was in place before. The flags and the log file are process-wide.
//
// Flags: bit 0 (kExceptionLogOverwrite) empties the log before a report instead of
// appending to it; the other bits are kept for the caller and change nothing. The log file
// is "<program file name>.exception" in the data folder (DataDir()) unless the machine-wide
// key HKEY_LOCAL_MACHINE\Software\Lumaric\XCPTHLR\<program file name> holds "Flags" (DWORD)
// or "LogFile" (text).
#pragma once

#include <string>

#include "zmutil/zm_util_objects.h"

namespace zmutil {

inline constexpr std::uint32_t kExceptionLogOverwrite = 0x1;
// Log-file names are at most this many bytes.
inline constexpr std::size_t kMaxLogFileName = 259;

class CObjExceptionLogger final : public BaseObjT<IObjExceptionLogger> {
 public:
  // Installs the handlers when no other logger has them in place; loggers made while one
  // exists share its installation, so a crash writes one report.
  CObjExceptionLogger();

  std::uint32_t GetFlags() override;
  std::uint32_t SetFlags(std::uint32_t flags) override;
  // E_INVALIDARG (the name kept) for null or a name longer than kMaxLogFileName bytes.
  HRESULT SetLogFile(const char* path) override;
  // The last logger puts back the handlers that were in place before the first.
  ~CObjExceptionLogger() override;

  HRESULT SetLogFile(const char16_t* path);

  // The current log-file name.
  static std::string LogFile();
};

}  // namespace zmutil
