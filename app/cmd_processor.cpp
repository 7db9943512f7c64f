#include "app/cmd_processor.h"

#include <algorithm>

namespace {

std::vector<ICmdProcessor*>& Registry() {
  static std::vector<ICmdProcessor*> registry;
  return registry;
}

// Calls `visit` on each processor in list order until it returns true. It walks a copy,
// and skips a processor that left the list meanwhile: a command may close a window that
// owns a processor.
template <class Visit>
bool VisitProcessors(Visit visit) {
  const std::vector<ICmdProcessor*> processors = Registry();
  for (ICmdProcessor* processor : processors) {
    if (std::find(Registry().begin(), Registry().end(), processor) == Registry().end()) continue;
    if (visit(*processor)) return true;
  }
  return false;
}

}  // namespace

ICmdProcessor::ICmdProcessor() { Registry().push_back(this); }

ICmdProcessor::~ICmdProcessor() { std::erase(Registry(), this); }

const std::vector<ICmdProcessor*>& CmdProcessorRegistry() { return Registry(); }

bool RouteToCommandProcessors(CmdWindow window, std::uint32_t message, std::uintptr_t wparam,
                              std::intptr_t lparam, std::intptr_t& result) {
  return VisitProcessors([&](ICmdProcessor& processor) {
    return processor.ProcessWindowMessage(window, message, wparam, lparam, result, 0);
  });
}

void UpdateCommandProcessors() {
  VisitProcessors([](ICmdProcessor& processor) {
    processor.UpdateUI();
    return false;
  });
}
