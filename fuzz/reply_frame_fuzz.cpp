// Telling when a reply from the instrument is complete, as the transaction layer asks it
// after every byte received: the answer must need a checking CRC and all the bytes the
// header announces, and the announced length must not change as more bytes come in.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "comm/crc16.h"
#include "comm/reply_frame.h"
#include "support/fuzz_check.h"

namespace {

// Short prefixes are copied into buffers of their own size, so that a look past the bytes
// received is caught; longer ones are asked of the whole input (the receive buffer).
constexpr std::size_t kExactPrefixes = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t announced = 0;
  for (std::size_t count = 0; count <= size; ++count) {
    std::unique_ptr<std::uint8_t[]> exact;
    const std::uint8_t* bytes = data;
    if (count <= kExactPrefixes) {
      exact.reset(new std::uint8_t[count]);
      std::copy_n(data, count, exact.get());
      bytes = exact.get();
    }
    const std::size_t length = AnnouncedReplyLength(bytes, count);
    if (length != 0) {
      FUZZ_CHECK(announced == 0 || announced == length);
      announced = length;
    }
    const bool complete = IsReplyFrameComplete(bytes, count);
    if (complete) FUZZ_CHECK(count > 3 && count >= length && Crc16(bytes, count) == 0);
    if (IsIdentificationReply(bytes, count)) FUZZ_CHECK(complete);
  }
  return 0;
}
