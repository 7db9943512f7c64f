// A remote-control message as another process puts it on the queue: it decodes only when
// its length field fits the 4000-byte limit and the bytes received, its data lies inside
// the message, and its arguments read only from that data.
#include <cstdint>
#include <cstring>

#include "comm/ipc_message.h"
#include "support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> received(data, size);
  const ipc::Decoded decoded = ipc::DecodeRequest(received);
  if (decoded.error == ipc::DecodeError::kNone) {
    const ipc::Request& request = decoded.request;
    FUZZ_CHECK(size >= ipc::kHeaderBytes);
    FUZZ_CHECK(request.data.size() <= ipc::kMaxDataBytes);
    FUZZ_CHECK(request.data.data() == data + ipc::kHeaderBytes);
    FUZZ_CHECK(ipc::kHeaderBytes + request.data.size() <= size);
    if (const auto path = ipc::PathArgument(request.data)) {
      FUZZ_CHECK(path->size() < request.data.size());
      FUZZ_CHECK(std::memchr(path->data(), 0, path->size()) == nullptr);
    } else {
      FUZZ_CHECK(std::memchr(request.data.data(), 0, request.data.size()) == nullptr);
    }
    FUZZ_CHECK(ipc::Int16Argument(request.data).has_value() == (request.data.size() >= 2));
    FUZZ_CHECK(ipc::ByteArgument(request.data).has_value() == !request.data.empty());
    // An answer built over its own request stays inside the message buffer.
    std::uint8_t buffer[ipc::kMaxMessageBytes];
    std::memcpy(buffer, data, ipc::kHeaderBytes + request.data.size());
    const std::size_t written = ipc::EncodeMessage(
        request.command, std::span(buffer + ipc::kHeaderBytes, request.data.size()), buffer);
    FUZZ_CHECK(written == ipc::kHeaderBytes + request.data.size());
    FUZZ_CHECK(std::memcmp(buffer, data, written) == 0);
  } else if (size < ipc::kHeaderBytes) {
    FUZZ_CHECK(decoded.error == ipc::DecodeError::kShorterThanHeader);
  } else {
    const std::uint32_t length =
        data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24;
    FUZZ_CHECK(decoded.error == (length > ipc::kMaxDataBytes ? ipc::DecodeError::kTooLong
                                                             : ipc::DecodeError::kTruncated));
    FUZZ_CHECK(length > size - ipc::kHeaderBytes);
  }
  ipc::RunTimeAnswerFrom(received);
  return 0;
}
