// The library's one export. Nothing runs at load time; the first call sets the trace prefix
// of the library's own logging.
#include <mutex>

#include "toolkit/logging.h"
#include "zmutil/zm_trace.h"
#include "zmutil/zm_util_factory.h"

extern "C" [[gnu::visibility("default")]] HRESULT CreateObjImpl(std::uint32_t type, IObjBase** out,
                                                                const void* context) {
  static std::once_flag started;
  std::call_once(started, [] { Logging::SetTimeFormat(zmutil::kTraceTimeFormat); });
  return zmutil::CreateObject(type, out, context);
}
