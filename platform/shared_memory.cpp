#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/named_object.h"

namespace platform {

std::string SharedMemory::ObjectName(std::string_view name) {
  // POSIX shared memory is one namespace for the whole machine.
  std::string component = ObjectNameComponent(name);
  return component.empty() ? std::string() : "/" + PerUserName(component);
}

DWORD SharedMemory::Create(std::string_view name, std::size_t size) {
  Close();
  std::string object = ObjectName(name);
  if (object.empty()) return ERROR_INVALID_NAME;
  if (size == 0) return ERROR_INVALID_PARAMETER;

  int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Win32FromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return ERROR_ACCESS_DENIED;
  }
  // Alone: the block is new, or left by a process that died; either way it starts cleared.
  bool alone = TakeSoleHold(fd);
  if (alone && (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
                ::fchmod(fd, 0600) != 0)) {
    DWORD error = Win32FromErrno(errno);
    ::close(fd);
    return error;
  }
  DWORD error = HoldShared(fd);
  if (error == ERROR_SUCCESS) error = Map(fd, size, Access::kWritable);
  if (error != ERROR_SUCCESS) {
    ::close(fd);
    return error;
  }
  name_ = object;
  return alone ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
}

DWORD SharedMemory::Open(std::string_view name, std::size_t size, Access access) {
  const bool writable = access == Access::kWritable;
  Close();
  std::string object = ObjectName(name);
  if (object.empty()) return ERROR_INVALID_NAME;
  if (size == 0) return ERROR_INVALID_PARAMETER;
  int fd = ::shm_open(object.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
  if (fd < 0) return Win32FromErrno(errno);
  // A block nobody holds was left by a process that died: as good as gone, so remove it.
  if (TakeSoleHold(fd)) {
    ::shm_unlink(object.c_str());
    ::close(fd);
    return ERROR_FILE_NOT_FOUND;
  }
  DWORD error = HoldShared(fd);
  if (error == ERROR_SUCCESS) error = Map(fd, size, access);
  if (error != ERROR_SUCCESS) {
    ::close(fd);
    return error;
  }
  name_ = object;
  return ERROR_SUCCESS;
}

// Maps `size` bytes of fd once the object is known to be that large, so that no access can
// fall past its end (which would raise SIGBUS).
DWORD SharedMemory::Map(int fd, std::size_t size, Access access) {
  const bool writable = access == Access::kWritable;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Win32FromErrno(errno);
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) < size) return ERROR_INVALID_PARAMETER;
  void* p = ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return Win32FromErrno(errno);
  fd_ = fd;
  data_ = p;
  size_ = size;
  return ERROR_SUCCESS;
}

void SharedMemory::Close() {
  if (data_) ::munmap(data_, size_);
  if (fd_ >= 0) {
    if (TakeSoleHold(fd_)) ::shm_unlink(name_.c_str());
    ::close(fd_);
  }
  fd_ = -1;
  data_ = nullptr;
  size_ = 0;
  name_.clear();
}

}  // namespace platform
