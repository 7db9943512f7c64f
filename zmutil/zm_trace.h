// The library's trace lines, with its own time prefix ("%H:%M:%S {ZMU} ").
#pragma once

#include <string_view>

namespace zmutil {

inline constexpr const char* kTraceTimeFormat = "%H:%M:%S {ZMU} ";

// One line at the error level; `text` ends with its own line feed.
void TraceError(std::string_view text);

}  // namespace zmutil
