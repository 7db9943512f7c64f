/*
 * Hands out progress windows from a process-wide factory slot and falls back to one that shows
 * nothing, so the caller gets an object it can use without a null check.
 */
#include "comm/transfer_progress.h"

namespace {

ServiceSlot<ITransferProgressFactory>& FactorySlot() {
  // Built on first use, so the slot is ready even for a call made during static initialisation.
  static ServiceSlot<ITransferProgressFactory> slot;
  return slot;
}

// Without a window: the operation runs and nobody can cancel it.
class NoProgress : public ITransferProgress {
 public:
  bool Create() override { return false; }
  bool IsCreated() const override { return false; }
  void SetText(std::string_view) override {}
  void SetRange(int, int) override {}
  void SetPos(int) override {}
  bool IsCancelled() override { return false; }
};

}  // namespace

std::shared_ptr<ITransferProgressFactory> SetTransferProgressFactory(
    std::shared_ptr<ITransferProgressFactory> factory) {
  return FactorySlot().Set(std::move(factory));
}

std::unique_ptr<ITransferProgress> MakeTransferProgress(const std::string& caption) {
  if (const auto factory = FactorySlot().Get()) {
    // A factory that returns null is treated as if none were installed.
    if (auto progress = factory->Make(caption)) return progress;
  }
  return std::make_unique<NoProgress>();
}
