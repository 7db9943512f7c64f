#include "comm/calc_data_chain.h"

#include <bit>

namespace {

std::uint16_t Le16(std::span<const std::uint8_t> data, std::size_t offset) {
  return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

float LeFloat(std::span<const std::uint8_t> data, std::size_t offset) {
  const std::uint32_t bits = static_cast<std::uint32_t>(data[offset]) |
                             static_cast<std::uint32_t>(data[offset + 1]) << 8 |
                             static_cast<std::uint32_t>(data[offset + 2]) << 16 |
                             static_cast<std::uint32_t>(data[offset + 3]) << 24;
  return std::bit_cast<float>(bits);
}

constexpr std::size_t kBlockHeaderBytes = 4;

}  // namespace

std::optional<std::span<const std::uint8_t>> FindCalcDataBlock(std::span<const std::uint8_t> payload,
                                                               std::uint16_t type) {
  std::size_t at = 0;
  while (at + kBlockHeaderBytes <= payload.size()) {
    const std::size_t bytes = 2 * static_cast<std::size_t>(Le16(payload, at));
    if (bytes == 0) return std::nullopt;
    // A length shorter than its own header would never move on; one past the end is damage.
    if (bytes < kBlockHeaderBytes || bytes > payload.size() - at) return std::nullopt;
    if (Le16(payload, at + 2) == type) return payload.subspan(at, bytes);
    at += bytes;
  }
  return std::nullopt;
}

std::optional<SetpointRange> FindSetpointRange(std::span<const std::uint8_t> payload) {
  const auto block = FindCalcDataBlock(payload, kCalcDataPidBlockType);
  if (!block || block->size() < kPidBlockRangeLowerOffset + 4) return std::nullopt;
  return SetpointRange{LeFloat(*block, kPidBlockRangeUpperOffset),
                       LeFloat(*block, kPidBlockRangeLowerOffset)};
}
