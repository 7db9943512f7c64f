#include "loader/loader_log.h"

#include <array>
#include <memory>

namespace loader {

Logging::LogStream& Log(int levelIndex) {
  static std::array<std::unique_ptr<Logging::LogStream>, Logging::kLevelCount> streams;
  if (levelIndex < 0 || levelIndex >= Logging::kLevelCount) levelIndex = Logging::ErrIndex;
  auto& stream = streams[static_cast<std::size_t>(levelIndex)];
  if (!stream) stream = std::make_unique<Logging::LogStream>(levelIndex, "%H:%M:%S {QLO} ");
  return *stream << Logging::LinePrefix;
}

}  // namespace loader
