#include "comm/target_data_trace.h"

#include <array>
#include <mutex>

namespace {

struct TraceStreamTable {
  std::array<std::once_flag, kTraceStreamCount> made;
  std::array<Logging::LogStream*, kTraceStreamCount> streams{};
};

// Never destroyed: the worker may still trace while static objects are being destroyed.
TraceStreamTable& Table() {
  static auto* table = new TraceStreamTable;
  return *table;
}

}  // namespace

Logging::LogStream& TraceStream(int levelIndex) {
  if (levelIndex < 0 || levelIndex >= kTraceStreamCount) {
    static auto* silent = new Logging::LogStream(-1, kTraceTimeFormat);
    return *silent;
  }
  TraceStreamTable& table = Table();
  const auto slot = static_cast<std::size_t>(levelIndex);
  std::call_once(table.made[slot], [&] {
    table.streams[slot] = new Logging::LogStream(levelIndex, kTraceTimeFormat);
  });
  return *table.streams[slot];
}
