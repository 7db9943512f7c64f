#include "zmutil/obj_misc.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "zmutil/file_stream.h"

namespace zmutil {

HRESULT CObjMisc::OpenFileStream(const char* path, FileStreamAccess access, IStream** out) {
  return zmutil::OpenFileStream(path, access, out);
}

HRESULT CObjMisc::WriteStreamToFile(IStream* source, const char* path) {
  if (!source || !path) return E_INVALIDARG;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return E_FAIL;
  char chunk[4096];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = source->Read(chunk, sizeof chunk, &got);
    if (FAILED(hr)) {
      // A failed read is not the end of the data: no truncated file is left behind.
      ::close(fd);
      ::unlink(path);
      return hr;
    }
    if (got == 0) break;
    ULONG put = 0;
    while (put < got) {
      ssize_t n = ::write(fd, chunk + put, got - put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      put += static_cast<ULONG>(n);
    }
    if (put < got) {
      ::close(fd);
      ::unlink(path);
      return E_FAIL;
    }
  }
  if (::close(fd) != 0) {
    ::unlink(path);
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace zmutil
