// CFileStream: a standard stream over a file descriptor it owns (a close-on-exec duplicate
// of the one it was made from, so that no spawned program inherits it). Positions are 32-bit:
// a file of 4 GiB or more reports wrong positions.
#pragma once

#include "zmutil/zm_util_objects.h"

namespace zmutil {

// Whether a file stream made over a handle closes the caller's handle.
enum class FileHandleClose { kKeepOpen, kClose };

// {4ABDB8C0-CDFE-11D1-A7DE-DABB1EC0FFEE}: asked of a stream, it answers whether the stream
// is a CFileStream.
inline constexpr IID FileHandleStreamIid =
    platform::MakeGuid("{4ABDB8C0-CDFE-11D1-A7DE-DABB1EC0FFEE}");

class CFileStream final : public platform::StreamImpl {
 public:
  // IUnknown, IStream and FileHandleStreamIid; there is no free-threaded marshaler, so
  // IMarshal is refused with everything else.
  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
  HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) override;
  HRESULT SetSize(std::uint64_t size) override;
  HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                 std::uint64_t* written) override;
  HRESULT Commit(std::uint32_t flags) override;

 private:
  friend HRESULT CreateFileStream(FileHandle, FileHandleClose, IStream**);
  CFileStream() = default;
  ~CFileStream() override;

  FileHandle file_ = kInvalidFileHandle;
};

// A stream over a duplicate of `file`; with kClose, `file` is closed once the stream
// exists. E_POINTER for a null out, E_INVALIDARG for an invalid handle, the error of the
// duplication as an HRESULT.
HRESULT CreateFileStream(FileHandle file, FileHandleClose handleClose, IStream** out);

// Opens `path` for reading (existing file) or writing (created or emptied) as a stream;
// the error of the open as an HRESULT.
HRESULT OpenFileStream(const char* path, FileStreamAccess access, IStream** out);

}  // namespace zmutil
