#include "platform/hresult.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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
  static constexpr int kErrnoValues[] = {
      ENOENT,    ENOTDIR, EMFILE, EACCES,  EBADF,        ENOMEM,    EBUSY,  EWOULDBLOCK,
      ENOSPC,    EEXIST,  EINVAL, EPIPE,   ENAMETOOLONG, ENOTEMPTY, EISDIR, ETIMEDOUT,
      ECANCELED, EIO,     ENODEV, ENOTSUP, EFAULT,       ENOEXEC};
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

namespace {

struct ErrorDescription {
  DWORD code;
  const char* text;
};

// The codes the program's own calls report (platform::Win32FromErrno and the loaders).
constexpr ErrorDescription kDescriptions[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid resource library."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
};

}  // namespace

std::string SystemErrorText(DWORD code) {
  for (const ErrorDescription& description : kDescriptions)
    if (description.code == code) return description.text;
  return "Unknown error " + std::to_string(code) + ".";
}

std::string HResultText(HRESULT code) {
  struct Description {
    HRESULT code;
    const char* text;
  };
  static constexpr Description kHResults[] = {
      {S_OK, "The operation completed successfully."},
      {S_FALSE, "The operation completed, but not completely."},
      {E_NOTIMPL, "Not implemented."},
      {E_NOINTERFACE, "No such interface supported."},
      {E_POINTER, "Invalid pointer."},
      {E_ABORT, "Operation aborted."},
      {E_FAIL, "Unspecified error."},
      {E_UNEXPECTED, "Catastrophic failure."},
      {CLASS_E_NOAGGREGATION, "Class does not support aggregation."},
      {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class."},
      {REGDB_E_CLASSNOTREG, "Class not registered."},
  };
  for (const Description& d : kHResults)
    if (d.code == code) return d.text;
  // Win32 errors carried in an HRESULT (facility 7) have the system's text of the code.
  if ((static_cast<std::uint32_t>(code) & 0xFFFF0000u) == 0x80070000u)
    return SystemErrorText(static_cast<std::uint32_t>(code) & 0xFFFFu);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<std::uint32_t>(code));
  return std::string("Unknown error ") + hex + ".";
}

}  // namespace platform
