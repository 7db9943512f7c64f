#include "comm/calc_data_chain.h"

#include "platform/byte_codec.h"

namespace {

constexpr std::size_t kBlockHeaderBytes = calc_data::kBlockHeaderBytes;

}  // namespace

std::optional<std::span<const std::uint8_t>> FindCalcDataBlock(
    std::span<const std::uint8_t> payload, std::uint16_t type) {
  std::size_t at = 0;
  while (at + kBlockHeaderBytes <= payload.size()) {
    const std::size_t bytes =
        2 * static_cast<std::size_t>(platform::ReadLe16(payload, at + calc_data::kBlockLength));
    if (bytes == 0) return std::nullopt;
    // A length shorter than its own header would never move on; one past the end is damage.
    if (bytes < kBlockHeaderBytes || bytes > payload.size() - at) return std::nullopt;
    if (platform::ReadLe16(payload, at + calc_data::kBlockType) == type)
      return payload.subspan(at, bytes);
    at += bytes;
  }
  return std::nullopt;
}

std::optional<SetpointRange> FindSetpointRange(std::span<const std::uint8_t> payload) {
  const auto block = FindCalcDataBlock(payload, kCalcDataPidBlockType);
  if (!block || block->size() < calc_data::kPidSetpointLower + 4) return std::nullopt;
  return SetpointRange{platform::ReadLeFloat(*block, calc_data::kPidSetpointUpper),
                       platform::ReadLeFloat(*block, calc_data::kPidSetpointLower)};
}
