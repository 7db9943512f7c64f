// Compressed streams as the library restores them: any bytes either pass through unchanged
// (no header of the format), or restore to at most the bound, or fail; a header that parses
// writes back to the same bytes, and what was restored compresses and restores again to the
// same bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/memory_stream.h"
#include "support/fuzz_check.h"
#include "zmutil/compressed_stream_header.h"
#include "zmutil/obj_zlib.h"

namespace {

constexpr std::uint64_t kBound = 1u << 20;

std::string Restore(zmutil::CObjZlib& zlib, const std::string& bytes, HRESULT& result) {
  auto in = platform::BaseT<IStream>::Adopt(platform::MemoryStream::Create(bytes));
  auto out = platform::BaseT<IStream>::Adopt(platform::MemoryStream::Create());
  result = zlib.UncompressStream(in.Get(), out.Get());
  return std::string(static_cast<platform::MemoryStream*>(out.Get())->Data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto header =
      size >= zmutil::kCompressedHeaderSize
          ? zmutil::CompressedStreamHeader::Parse(std::span(data, zmutil::kCompressedHeaderSize))
          : std::nullopt;
  if (header) {
    const auto again = header->ToBytes();
    FUZZ_CHECK(std::memcmp(again.data(), data, again.size()) == 0);
  }

  zmutil::CObjZlib zlib(&AnyStreamId);
  zlib.SetMaxUncompressedSize(kBound);
  HRESULT result = S_OK;
  const std::string restored = Restore(zlib, bytes, result);
  if (!header) {
    FUZZ_CHECK(result == (size == 0 ? S_FALSE : S_OK));
    FUZZ_CHECK(restored == bytes);
    return 0;
  }
  FUZZ_CHECK(result == S_OK || result == E_FAIL);
  FUZZ_CHECK(restored.size() <= kBound + 16384);
  if (result != S_OK) return 0;

  auto in = platform::BaseT<IStream>::Adopt(platform::MemoryStream::Create(restored));
  auto packed = platform::BaseT<IStream>::Adopt(platform::MemoryStream::Create());
  FUZZ_CHECK(zlib.CompressStream(in.Get(), packed.Get(), nullptr, 0) == S_OK);
  HRESULT second = E_FAIL;
  FUZZ_CHECK(Restore(zlib, std::string(static_cast<platform::MemoryStream*>(packed.Get())->Data()),
                     second) == restored);
  FUZZ_CHECK(second == S_OK);
  return 0;
}
