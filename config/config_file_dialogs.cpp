/*
 * Forwards key and file questions to whichever dialog service sits in one process-wide slot.
 */
#include "config/config_file_dialogs.h"

namespace {

// Created on first use, so a service can be installed even during static initialization.
ServiceSlot<IConfigFileDialogs>& Slot() {
  static ServiceSlot<IConfigFileDialogs> slot;
  return slot;
}

}  // namespace

std::shared_ptr<IConfigFileDialogs> SetConfigFileDialogs(
    std::shared_ptr<IConfigFileDialogs> dialogs) {
  return Slot().Set(std::move(dialogs));
}

KeyModifiers HeldKeys() {
  const auto dialogs = Slot().Get();
  return dialogs ? dialogs->HeldKeys() : KeyModifiers{};
}

std::optional<std::string> AskConfigFilePath(const ConfigFileQuestion& question) {
  // The local shared pointer keeps the service alive while the question is open.
  const auto dialogs = Slot().Get();
  if (!dialogs) return std::nullopt;
  return dialogs->AskPath(question);
}
