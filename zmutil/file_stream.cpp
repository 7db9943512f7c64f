/*
 * Implements a COM-style stream on POSIX file calls, turning errno values into HRESULTs.
 * OpenFileStream opens a path and hands the descriptor to CreateFileStream, which gives the stream
 * its own duplicate; the destructor closes that one. Read, Write, Seek, SetSize and CopyTo all
 * work at the one file position held by the system, so each call starts where the last one left
 * it.
 */
#include "zmutil/file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

namespace zmutil {

namespace {

constexpr std::uint64_t kLimit31 = std::uint64_t{1} << 31;

// Call this straight after the failing call, before anything else can change errno.
HRESULT LastErrnoResult() { return platform::HResultFromErrno(errno); }

}  // namespace

CFileStream::~CFileStream() {
  if (file_ != kInvalidFileHandle) ::close(file_);
}

HRESULT CFileStream::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Asking for FileHandleStreamIid yields the same IStream pointer; its success is the answer to
  // the question.
  if (iid == IUnknown::Iid || iid == IStream::Iid || iid == FileHandleStreamIid) {
    *out = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

// Loops because one read may return fewer bytes than asked for. S_OK means the buffer was filled,
// S_FALSE that the file ended first; `read` holds the count in both cases.
HRESULT CFileStream::Read(void* buffer, ULONG size, ULONG* read) {
  if (read) *read = 0;
  if (!buffer) return E_INVALIDARG;
  ULONG done = 0;
  while (done < size) {
    ssize_t n = ::read(file_, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Bytes that arrived before the error are still reported, as the file position has moved
      // past them.
      if (read) *read = done;
      return LastErrnoResult();
    }
    if (n == 0) break;  // end of file
    done += static_cast<ULONG>(n);
  }
  if (read) *read = done;
  return done == size ? S_OK : S_FALSE;
}

HRESULT CFileStream::Write(const void* buffer, ULONG size, ULONG* written) {
  if (written) *written = 0;
  if (!buffer) return E_INVALIDARG;
  ULONG done = 0;
  while (done < size) {
    ssize_t n = ::write(file_, static_cast<const char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (written) *written = done;
      return LastErrnoResult();
    }
    // Without this a write that takes nothing would loop forever.
    if (n == 0) break;
    done += static_cast<ULONG>(n);
  }
  if (written) *written = done;
  return done == size ? S_OK : S_FALSE;
}

HRESULT CFileStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) {
  int whence = 0;
  switch (origin) {
    case STREAM_SEEK_SET: whence = SEEK_SET; break;
    case STREAM_SEEK_CUR: whence = SEEK_CUR; break;
    case STREAM_SEEK_END: whence = SEEK_END; break;
    default: return E_INVALIDARG;
  }
  // The negation is done unsigned, because negating the smallest 64-bit value as signed would
  // overflow.
  const std::uint64_t magnitude =
      move < 0 ? 0 - static_cast<std::uint64_t>(move) : static_cast<std::uint64_t>(move);
  if (magnitude >= kLimit31) return E_INVALIDARG;
  // Only the low 32 bits of a move are applied, signed as a 32-bit move.
  const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(move));
  // The limit above leaves only moves that fit 32 bits, so the narrowing keeps the value: -5
  // becomes 0xFFFFFFFB and then -5 again.
  off_t at = ::lseek(file_, low, whence);
  if (at < 0) return LastErrnoResult();
  // The position is cut to 32 bits: offset 4294967306 is reported as 10.
  if (position) *position = static_cast<std::uint32_t>(at);
  return S_OK;
}

HRESULT CFileStream::SetSize(std::uint64_t size) {
  if (size >= kLimit31) return E_INVALIDARG;
  off_t here = ::lseek(file_, 0, SEEK_CUR);
  if (here < 0) return LastErrnoResult();
  off_t end = ::lseek(file_, 0, SEEK_END);
  HRESULT hr = S_OK;
  if (end < 0) {
    hr = LastErrnoResult();
  } else if (static_cast<std::uint64_t>(end - here) < size) {
    // The bytes from the position to the end are fewer than the size asked for.
    if (::ftruncate(file_, static_cast<off_t>(size)) != 0) hr = LastErrnoResult();
  }
  // Runs even after a failure above, so that the caller's position is put back. An earlier error
  // takes precedence over one from this seek.
  if (::lseek(file_, here, SEEK_SET) < 0 && SUCCEEDED(hr)) hr = LastErrnoResult();
  return hr;
}

HRESULT CFileStream::CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                            std::uint64_t* written) {
  if (read) *read = 0;
  if (written) *written = 0;
  if (!target || count >= kLimit31) return E_INVALIDARG;
  // A count of 100000 is copied as 65535 and then 34465 bytes. A count of 0 skips the loop and
  // returns S_OK.
  const auto chunkSize = static_cast<ULONG>(std::min<std::uint64_t>(count, 65535));
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunkSize ? chunkSize : 1]);
  if (!buffer) return E_OUTOFMEMORY;
  std::uint64_t totalRead = 0, totalWritten = 0;
  HRESULT hr = S_OK;
  while (totalRead < count) {
    const auto want = static_cast<ULONG>(std::min<std::uint64_t>(count - totalRead, chunkSize));
    ULONG got = 0;
    hr = Read(buffer.get(), want, &got);
    if (FAILED(hr)) break;
    totalRead += got;
    ULONG put = 0;
    if (got > 0) {
      HRESULT wr = target->Write(buffer.get(), got, &put);
      // Added before the result is checked, so that a partly failed write still counts what the
      // target took.
      totalWritten += put;
      if (FAILED(wr)) {
        hr = wr;  // the target's failure, unchanged
        break;
      }
      // The target took only part of the chunk. The source position is already past the whole
      // chunk, so the two totals differ.
      if (put < got) {
        hr = S_FALSE;
        break;
      }
    }
    if (got < want) {
      hr = S_FALSE;  // the file ended first
      break;
    }
  }
  if (read) *read = totalRead;
  if (written) *written = totalWritten;
  return hr;
}

HRESULT CFileStream::Commit(std::uint32_t) {
  // A failed flush is reported: a full disk must not look like a saved file.
  if (::fsync(file_) != 0 && errno != EINVAL && errno != EROFS) return LastErrnoResult();
  return S_OK;
}

HRESULT CreateFileStream(FileHandle file, FileHandleClose handleClose, IStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (file < 0) return E_INVALIDARG;
  auto* stream = new (std::nothrow) CFileStream();
  if (!stream) return E_OUTOFMEMORY;
  // The duplicate shares its file position with the original, so a caller that keeps its handle
  // open sees the position move with the stream.
  stream->file_ = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
  if (stream->file_ < 0) {
    // Saved before Release, whose clean-up may change errno.
    HRESULT hr = LastErrnoResult();
    stream->Release();
    return hr;
  }
  // Closed only now that the duplicate exists; on every failure above the handle still belongs to
  // the caller.
  if (handleClose == FileHandleClose::kClose) ::close(file);
  *out = stream;
  return S_OK;
}

HRESULT OpenFileStream(const char* path, FileStreamAccess access, IStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!path) return E_INVALIDARG;
  // Any access other than kRead empties an existing file as soon as it is opened.
  const int fd = access == FileStreamAccess::kRead
                     ? ::open(path, O_RDONLY | O_CLOEXEC)
                     : ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return LastErrnoResult();
  HRESULT hr = CreateFileStream(fd, FileHandleClose::kClose, out);
  // CreateFileStream leaves the descriptor open when it fails, so it is closed here.
  if (FAILED(hr)) ::close(fd);
  return hr;
}

}  // namespace zmutil
