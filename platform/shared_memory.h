// Named shared memory in place of a Win32 file mapping: a POSIX shared-memory object of
// mode 0600, mapped whole. As with a Win32 mapping the name lives while any process holds
// it: the last holder to close removes it, and a block left by a process that died is
// taken over as new by the next Create.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/hresult.h"

namespace platform {

class SharedMemory {
 public:
  SharedMemory() = default;
  ~SharedMemory() { Close(); }
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // Creates the block of `size` bytes (zero-filled) and maps it for reading and writing.
  // ERROR_SUCCESS when it is new, ERROR_ALREADY_EXISTS when a live holder has it (this maps
  // the same bytes). Failures map nothing: ERROR_INVALID_NAME, ERROR_INVALID_PARAMETER
  // (size 0, or a held block smaller than `size`), or the system's error.
  DWORD Create(std::string_view name, std::size_t size);
  enum class Access { kReadOnly, kWritable };
  // Opens a block that a live holder has and maps its first `size` bytes, read-only
  // unless kWritable. ERROR_FILE_NOT_FOUND when there is none (one left by a process that
  // died is removed), ERROR_INVALID_PARAMETER when it is smaller than `size`.
  DWORD Open(std::string_view name, std::size_t size, Access access = Access::kReadOnly);
  // Unmaps; the last holder removes the name.
  void Close();

  void* Data() { return data_; }
  const void* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  bool IsOpen() const { return data_ != nullptr; }

  // The shm_open name of a block: "/" and the name as one component; empty when invalid.
  static std::string ObjectName(std::string_view name);

 private:
  DWORD Map(int fd, std::size_t size, Access access);

  std::string name_;
  int fd_ = -1;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform
