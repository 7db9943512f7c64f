// A target diagnostics window that only records what it was asked to show.
#pragma once

#include <utility>
#include <vector>

#include "comm/ui/target_diagnostics_service.h"

class RecordingDiagnostics : public ITargetDiagnostics {
 public:
  using Calls = std::vector<std::pair<bool, int>>;  // (show, page)
  void Show(bool show, int page) override { calls.emplace_back(show, page); }
  bool IsVisible() const override { return false; }
  Calls calls;
};
