#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/named_object.h"

namespace platform {

namespace {

// Opens the lock file without following a link planted in a shared /tmp, and refuses one
// that is not a plain file of ours. -1 with the Win32 code in `error` on failure.
int OpenLockFile(const std::filesystem::path& path, int flags, DWORD& error) {
  int fd = ::open(path.c_str(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = errno == ELOOP ? ERROR_ACCESS_DENIED : Win32FromErrno(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    error = ERROR_ACCESS_DENIED;
    return -1;
  }
  if ((st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
  error = ERROR_SUCCESS;
  return fd;
}

}  // namespace

std::filesystem::path NamedMutex::FilePath(std::string_view name) {
  std::string file = ObjectNameComponent(name);
  if (file.empty()) return {};
  const std::filesystem::path dir = RuntimeDir();
  // The run-time folder is the user's own; the /tmp it falls back to is everybody's.
  return dir == "/tmp" ? dir / PerUserName(file) : dir / file;
}

DWORD NamedMutex::Create(std::string_view name) {
  Close();
  std::filesystem::path path = FilePath(name);
  if (path.empty()) return ERROR_INVALID_NAME;
  DWORD error;
  int fd = OpenLockFile(path, O_CREAT, error);
  if (fd < 0) return error;
  // Alone when the exclusive lock is ours; it then becomes this holder's shared lock.
  bool alone = TakeSoleHold(fd);
  error = HoldShared(fd);
  if (error != ERROR_SUCCESS) {
    ::close(fd);
    return error;
  }
  fd_ = fd;
  return alone ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
}

void NamedMutex::Close() {
  if (fd_ >= 0) ::close(fd_);  // ends this holder's lock
  fd_ = -1;
}

bool NamedMutex::IsHeld(std::string_view name) {
  std::filesystem::path path = FilePath(name);
  if (path.empty()) return false;
  DWORD error;
  int fd = OpenLockFile(path, 0, error);
  if (fd < 0) return false;
  bool held = !TakeSoleHold(fd);
  ::close(fd);
  return held;
}

}  // namespace platform
