#include "platform/hresult.h"

#include <cerrno>
#include <cstring>

namespace platform {

DWORD Win32FromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case EWOULDBLOCK: return ERROR_LOCK_VIOLATION;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_DIRECTORY;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ECANCELED:
    case EINTR: return ERROR_OPERATION_ABORTED;
    case EIO: return ERROR_IO_DEVICE;
    case ENXIO:
    case ENODEV: return ERROR_DEV_NOT_EXIST;
    case ENOTTY:
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EFAULT: return ERROR_NOACCESS;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_GEN_FAILURE;
  }
}

std::string Win32ErrorText(DWORD code) {
  // The errno values Win32FromErrno knows, the most usual meaning of a shared code first.
  static constexpr int kErrnoValues[] = {ENOENT, ENOTDIR, EMFILE, EACCES, EBADF, ENOMEM, EBUSY,
                                         EWOULDBLOCK, ENOSPC, EEXIST, EINVAL, EPIPE, ENAMETOOLONG,
                                         ENOTEMPTY, EISDIR, ETIMEDOUT, ECANCELED, EIO, ENODEV,
                                         ENOTSUP, EFAULT, ENOEXEC};
  for (int err : kErrnoValues) {
    if (Win32FromErrno(err) == code) return std::strerror(err);
  }
  return "error " + std::to_string(code);
}

HRESULT HResultFromErrno(int err) { return HRESULT_FROM_WIN32(Win32FromErrno(err)); }

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

}  // namespace platform
