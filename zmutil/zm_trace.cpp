#include "zmutil/zm_trace.h"

#include "toolkit/logging.h"

namespace zmutil {

void TraceError(std::string_view text) {
  if (!Logging::IsLevelEnabled(Logging::Err)) return;
  Logging::LogStream stream(Logging::ErrIndex, kTraceTimeFormat);
  stream << Logging::LinePrefix << text;
  stream.Flush();
}

}  // namespace zmutil
