// CObjZlib (object type 1): compresses streams and files into the library's compressed
// format (compressed_stream_header.h) and restores them; data without a matching header is
// copied through unchanged.
#pragma once

#include <cstdint>

#include "zmutil/zm_util_objects.h"

namespace zmutil {

// What a restore may produce at most unless the caller sets another bound: a damaged or
// hostile stream cannot make the library fill the disk or the memory.
inline constexpr std::uint64_t kDefaultMaxUncompressedSize = std::uint64_t{1} << 32;

class CObjZlib final : public BaseObjT<IObjZlib> {
 public:
  // A null or all-zero identifier stands for DefaultStreamId.
  explicit CObjZlib(const GUID* streamId);

  HRESULT SetCompressionLevel(std::int32_t level) override;
  HRESULT CompressFile(const char* source, const char* target, const void* data,
                       std::uint32_t dataLength) override;
  HRESULT CompressStream(IStream* source, IStream* target, const void* data,
                         std::uint32_t dataLength) override;
  HRESULT UncompressFile(const char* source, const char* target) override;
  HRESULT UncompressStream(IStream* source, IStream* target) override;
  HRESULT IsCompressedFile(const char* path) override;
  ~CObjZlib() override = default;

  // S_OK when the next 60 bytes of `stream` are a header of any identifier, S_FALSE when
  // not; the position is left after the bytes read.
  HRESULT IsCompressedStream(IStream* stream);

  // The bound on restored bytes; a stream that would give more fails with E_FAIL.
  void SetMaxUncompressedSize(std::uint64_t bytes) { maxUncompressed_ = bytes; }

  const GUID& StreamId() const { return streamId_; }

 private:
  GUID streamId_;
  std::int32_t level_ = 9;
  std::uint64_t maxUncompressed_ = kDefaultMaxUncompressedSize;
};

}  // namespace zmutil
