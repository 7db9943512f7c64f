/*
 * Cuts the program's path at its last '/', keeping that slash on request; a path without one gives
 * an empty text.
 */
#include "toolkit/system_info.h"

#include "platform/loaded_module.h"

std::string GetModuleDirectory(TrailingSeparator separator) {
  const bool keepTrailingSeparator = separator == TrailingSeparator::kKeep;
  const std::string path = platform::ProgramModule().path.string();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, keepTrailingSeparator ? slash + 1 : slash);
}
