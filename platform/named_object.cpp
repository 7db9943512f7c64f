#include "platform/named_object.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace platform {

std::string ObjectNameComponent(std::string_view name) {
  // Leaves room below NAME_MAX for the prefixes boost and shm_open add.
  constexpr std::size_t kMaxLength = 200;
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxLength) return {};
  std::string out(name);
  for (char& c : out)
    if (c == '/' || c == '\0') c = '_';
  return out;
}

std::string PerUserName(const std::string& component) {
  return component + "." + std::to_string(::geteuid());
}

std::filesystem::path RuntimeDir() {
  const char* env = std::getenv("XDG_RUNTIME_DIR");
  if (env && *env == '/') {
    std::error_code ec;
    if (std::filesystem::is_directory(env, ec)) return env;
  }
  return "/tmp";
}

bool TakeSoleHold(int fd) {
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

DWORD HoldShared(int fd) {
  // Only a holder that is checking whether it is alone takes the exclusive lock, and only
  // for a moment, so a short wait always ends unless something is wrong.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (;;) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return ERROR_SUCCESS;
    if (errno != EWOULDBLOCK && errno != EINTR) return Win32FromErrno(errno);
    if (std::chrono::steady_clock::now() >= deadline) return ERROR_SHARING_VIOLATION;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace platform
