#include "zmutil/obj_zlib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zmutil/compressed_stream_header.h"
#include "zmutil/file_stream.h"

namespace zmutil {

namespace {

constexpr ULONG kDeflateIn = 16384;
constexpr ULONG kDeflateOut = 4096;
// Restoring reads and inflates in larger pieces than compressing: fewer passes through
// inflate and the streams keep it close to zlib's own speed.
constexpr ULONG kInflateIn = 65536;
constexpr ULONG kInflateOut = 65536;
constexpr ULONG kCopyChunk = 4096;

// Writes all of `data`; a short write is a failure (E_FAIL when the stream said S_OK).
HRESULT WriteAll(IStream* target, const void* data, ULONG size) {
  if (size == 0) return S_OK;
  ULONG put = 0;
  HRESULT hr = target->Write(data, size, &put);
  if (FAILED(hr)) return hr;
  return put == size ? S_OK : E_FAIL;
}

// A target file written under a temporary name beside it and renamed over it only once
// complete, so that a failed restore or compression never destroys the previous file.
class PendingFile {
 public:
  HRESULT Open(const char* path) {
    final_ = path;
    const std::filesystem::path target(path);
    std::string pattern =
        (target.has_parent_path() ? target.parent_path() / "" : std::filesystem::path()).string() +
        "." + target.filename().string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return platform::HResultFromErrno(errno);
    temp_.assign(name.data());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    IStream* stream = nullptr;
    HRESULT hr = CreateFileStream(fd, FileHandleClose::kClose, &stream);
    if (FAILED(hr)) {
      ::close(fd);
      Discard();
      return hr;
    }
    stream_.Attach(stream);
    return S_OK;
  }
  IStream* Stream() const { return stream_.Get(); }
  HRESULT Finish(HRESULT result) {
    if (SUCCEEDED(result)) result = stream_->Commit(0);
    stream_.Reset();
    if (SUCCEEDED(result) && ::rename(temp_.c_str(), final_.c_str()) != 0)
      result = platform::HResultFromErrno(errno);
    if (FAILED(result)) Discard();
    temp_.clear();
    return result;
  }
  ~PendingFile() {
    stream_.Reset();
    Discard();
  }

 private:
  void Discard() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }
  std::string final_;
  std::string temp_;
  platform::BaseT<IStream> stream_;
};

bool CallerDataValid(const void* data, std::uint32_t length) {
  return !data || (length >= 1 && length <= kMaxCallerDataSize);
}

}  // namespace

CObjZlib::CObjZlib(const GUID* streamId)
    : streamId_(streamId && !platform::IsNullGuid(*streamId) ? *streamId : DefaultStreamId) {}

HRESULT CObjZlib::SetCompressionLevel(std::int32_t level) {
  level_ = level;
  return S_OK;
}

HRESULT CObjZlib::CompressFile(const char* source, const char* target, const void* data,
                               std::uint32_t dataLength) {
  // Checked before the target is touched, so that a bad argument destroys nothing.
  if (!source || !target || !CallerDataValid(data, dataLength)) return E_INVALIDARG;
  platform::BaseT<IStream> in;
  HRESULT hr = OpenFileStream(source, FileStreamAccess::kRead, in.Out());
  if (FAILED(hr)) return hr;
  PendingFile out;
  if (hr = out.Open(target); FAILED(hr)) return hr;
  return out.Finish(CompressStream(in.Get(), out.Stream(), data, dataLength));
}

HRESULT CObjZlib::CompressStream(IStream* source, IStream* target, const void* data,
                                 std::uint32_t dataLength) {
  if (!source || !target || !CallerDataValid(data, dataLength)) return E_INVALIDARG;
  const auto header = CompressedStreamHeader::Make(
      streamId_, data ? std::span(static_cast<const std::uint8_t*>(data), dataLength)
                      : std::span<const std::uint8_t>());
  const CompressedHeaderBytes bytes = header.ToBytes();
  if (HRESULT hr = WriteAll(target, bytes.data(), bytes.size()); FAILED(hr)) return hr;

  std::unique_ptr<Bytef[]> in(new (std::nothrow) Bytef[kDeflateIn]);
  std::unique_ptr<Bytef[]> out(new (std::nothrow) Bytef[kDeflateOut]);
  if (!in || !out) return E_OUTOFMEMORY;
  z_stream z{};
  if (deflateInit(&z, level_) != Z_OK) return E_FAIL;

  // The first failure (read, write or deflate) is the result; success needs the complete
  // zlib stream.
  HRESULT hr = S_OK;
  for (;;) {
    ULONG got = 0;
    HRESULT read = source->Read(in.get(), kDeflateIn, &got);
    if (FAILED(read)) {
      hr = read;
      break;
    }
    if (got == 0) break;
    z.next_in = in.get();
    z.avail_in = got;
    do {
      z.next_out = out.get();
      z.avail_out = kDeflateOut;
      if (deflate(&z, Z_NO_FLUSH) == Z_STREAM_ERROR) hr = E_FAIL;
      if (SUCCEEDED(hr)) hr = WriteAll(target, out.get(), kDeflateOut - z.avail_out);
    } while (SUCCEEDED(hr) && (z.avail_in > 0 || z.avail_out == 0));
    if (FAILED(hr)) break;
  }
  if (SUCCEEDED(hr)) {
    int status = Z_OK;
    do {
      z.next_out = out.get();
      z.avail_out = kDeflateOut;
      status = deflate(&z, Z_FINISH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) hr = E_FAIL;
      if (SUCCEEDED(hr)) hr = WriteAll(target, out.get(), kDeflateOut - z.avail_out);
    } while (SUCCEEDED(hr) && status != Z_STREAM_END);
  }
  deflateEnd(&z);
  return hr;
}

HRESULT CObjZlib::UncompressFile(const char* source, const char* target) {
  if (!source || !target) return E_INVALIDARG;
  platform::BaseT<IStream> in;
  HRESULT hr = OpenFileStream(source, FileStreamAccess::kRead, in.Out());
  if (FAILED(hr)) return hr;
  PendingFile out;
  if (hr = out.Open(target); FAILED(hr)) return hr;
  hr = UncompressStream(in.Get(), out.Stream());
  // An empty source restores to an empty file (S_FALSE is not a failure).
  return out.Finish(hr);
}

HRESULT CObjZlib::UncompressStream(IStream* source, IStream* target) {
  if (!source || !target) return E_INVALIDARG;
  CompressedHeaderBytes head{};
  ULONG got = 0;
  HRESULT hr = source->Read(head.data(), head.size(), &got);
  if (FAILED(hr)) return hr;
  if (got == 0) return S_FALSE;

  const auto header = got == head.size() ? CompressedStreamHeader::Parse(head) : std::nullopt;
  if (!header || !HeaderMatches(*header, streamId_)) {
    // Not ours: the data is copied through unchanged.
    if (hr = WriteAll(target, head.data(), got); FAILED(hr)) return hr;
    char chunk[kCopyChunk];
    for (;;) {
      ULONG n = 0;
      if (hr = source->Read(chunk, sizeof chunk, &n); FAILED(hr)) return hr;
      if (n == 0) return S_OK;
      if (hr = WriteAll(target, chunk, n); FAILED(hr)) return hr;
    }
  }

  std::unique_ptr<Bytef[]> in(new (std::nothrow) Bytef[kInflateIn]);
  std::unique_ptr<Bytef[]> out(new (std::nothrow) Bytef[kInflateOut]);
  if (!in || !out) return E_OUTOFMEMORY;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return E_FAIL;
  int status = Z_OK;
  std::uint64_t produced = 0;
  hr = S_OK;
  while (SUCCEEDED(hr) && status != Z_STREAM_END) {
    ULONG n = 0;
    if (hr = source->Read(in.get(), kInflateIn, &n); FAILED(hr)) break;
    hr = S_OK;
    if (n == 0) break;  // the source ended inside the zlib stream
    z.next_in = in.get();
    z.avail_in = n;
    // Each pass stops on anything but progress: the end of the stream, a damaged stream,
    // or (Z_BUF_ERROR with the chunk used up) the need for the next chunk.
    do {
      z.next_out = out.get();
      z.avail_out = kInflateOut;
      status = inflate(&z, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        hr = E_FAIL;
        break;
      }
      const ULONG made = kInflateOut - z.avail_out;
      produced += made;
      if (produced > maxUncompressed_) {
        hr = E_FAIL;
        break;
      }
      if (hr = WriteAll(target, out.get(), made); FAILED(hr)) break;
    } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
  }
  inflateEnd(&z);
  if (FAILED(hr)) return hr;
  return status == Z_STREAM_END ? S_OK : E_FAIL;
}

HRESULT CObjZlib::IsCompressedFile(const char* path) {
  if (!path) return E_FAIL;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return E_FAIL;
  CompressedHeaderBytes head{};
  std::size_t got = 0;
  while (got < head.size()) {
    ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got != head.size()) return S_FALSE;
  const auto header = CompressedStreamHeader::Parse(head);
  return header && HeaderMatches(*header, streamId_) ? S_OK : S_FALSE;
}

HRESULT CObjZlib::IsCompressedStream(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  CompressedHeaderBytes head{};
  ULONG got = 0;
  HRESULT hr = stream->Read(head.data(), head.size(), &got);
  if (FAILED(hr)) return hr;
  return got == head.size() && CompressedStreamHeader::Parse(head) ? S_OK : S_FALSE;
}

}  // namespace zmutil
