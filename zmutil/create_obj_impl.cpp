// The library's one export, and its start-up: the module identity and the trace prefix.
#include "platform/util_object.h"
#include "toolkit/logging.h"
#include "zmutil/zm_util_factory.h"

namespace {

[[gnu::constructor]] void StartZmUtil() { Logging::SetTimeFormat("%H:%M:%S {ZMU} "); }

}  // namespace

extern "C" [[gnu::visibility("default")]] HRESULT CreateObjImpl(std::uint32_t type, IObjBase** out,
                                                                const void* context) {
  return zmutil::CreateObject(type, out, context);
}
