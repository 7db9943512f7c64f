// A named mutex that tells other processes the program is running, as a Win32 named mutex
// does: a lock file of that name in the run-time folder. Every process that created or
// opened it holds it until Close or until the process dies, whichever comes first.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/hresult.h"

namespace platform {

class NamedMutex {
 public:
  NamedMutex() = default;
  ~NamedMutex() { Close(); }
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Creates or opens the mutex and holds it. ERROR_SUCCESS when no one else held it,
  // ERROR_ALREADY_EXISTS when another holder (another process, or another object of this
  // one) has it, which then holds it as well. Any other value is a failure: nothing held.
  DWORD Create(std::string_view name);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Whether anyone holds the mutex of that name now.
  static bool IsHeld(std::string_view name);
  // The lock file; empty for a name that cannot be a file name.
  static std::filesystem::path FilePath(std::string_view name);

 private:
  int fd_ = -1;
};

}  // namespace platform
