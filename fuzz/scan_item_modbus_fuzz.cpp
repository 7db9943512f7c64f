// The reply parser of the standard register requests: a reply of any shape fills the
// register block only where the request asked, and only with words the reply holds.
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "comm/register_block.h"
#include "comm/scan_item_modbus.h"
#include "support/fuzz_bytes.h"
#include "support/fuzz_check.h"

namespace {

constexpr std::uint8_t kFunctions[] = {2, 3, 4, 5, 6, 1, 0x10, 0x65};
constexpr std::uint16_t kMarker = 0xA5C3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The request (function, first register, count, block size), then the reply without CRC.
  fuzz::FuzzBytes input(data, size);
  const std::uint8_t function = kFunctions[input.Byte() % std::size(kFunctions)];
  const std::uint16_t start = input.Byte();
  const std::uint16_t count = input.Byte() % 64;
  const std::size_t blockWords = input.Byte();
  const std::vector<std::uint8_t> reply(input.Rest().begin(), input.Rest().end());

  auto block = std::make_shared<RegisterBlock>(blockWords);
  for (std::size_t i = 0; i < blockWords; ++i) block->Set(i, kMarker);
  ScanItemModbus item(1, function, start, count, block, 0);
  const bool accepted = item.ParseReply(reply);
  for (std::size_t i = 0; i < blockWords; ++i) {
    if (block->Get(i) == kMarker) continue;
    FUZZ_CHECK(accepted);
    const bool asked = function == 2
                           ? i == 0
                           : (function == 3 || function == 4) && i >= start && i < start + count;
    FUZZ_CHECK(asked);
  }
  // A request without a block refuses what it cannot store.
  ScanItemModbus orphan(1, function, start, count, nullptr, 0);
  orphan.ParseReply(reply);
  return 0;
}
