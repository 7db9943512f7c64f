// The block chain of file 15: finding a block by type and the set-point range, also in
// chains that are damaged or end early.
#include "comm/calc_data_chain.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutFloat(Bytes& bytes, std::size_t at, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  Put16(bytes, at, static_cast<std::uint16_t>(bits));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(bits >> 16));
}

// Blocks of (words, type) one after the other; each type-1 block of 16 words or more gets
// the range 100 .. 20.
Bytes Chain(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> blocks,
            std::size_t extra = 0) {
  Bytes bytes;
  for (const auto& [words, type] : blocks) {
    const std::size_t at = bytes.size();
    bytes.resize(at + std::max<std::size_t>(4, 2u * words));
    Put16(bytes, at, words);
    Put16(bytes, at + 2, type);
    if (type == 1 && words >= 16) {
      PutFloat(bytes, at + 24, 100.0f);
      PutFloat(bytes, at + 28, 20.0f);
    }
  }
  bytes.resize(bytes.size() + extra);
  return bytes;
}

TEST(CalcDataChainTest, FindsTheSetpointRangeOnlyInAWholeTypeOneBlock) {
  struct Case {
    const char* name;
    Bytes payload;
    std::optional<std::size_t> blockAt;  // where the type-1 block starts
    bool range;
  };
  Bytes pastEnd = Chain({{18, 1}});
  pastEnd.resize(30);  // the block claims 36 bytes
  for (const Case& c : {
           Case{"first block", Chain({{18, 1}, {0, 0}}), 0, true},
           Case{"after another type", Chain({{3, 4}, {18, 1}, {0, 0}}), 6, true},
           Case{"after the end of the chain", Chain({{3, 4}, {0, 0}, {18, 1}}), std::nullopt,
                false},
           Case{"length past the payload", pastEnd, std::nullopt, false},
           Case{"length shorter than its header", Chain({{1, 4}, {18, 1}}), std::nullopt, false},
           Case{"block too short for the range", Chain({{8, 1}, {0, 0}}), 0, false},
           Case{"empty payload", Bytes{}, std::nullopt, false},
       }) {
    SCOPED_TRACE(c.name);
    const auto block = FindCalcDataBlock(c.payload, kCalcDataPidBlockType);
    ASSERT_EQ(block.has_value(), c.blockAt.has_value());
    if (block) {
      EXPECT_EQ(block->data() - c.payload.data(), static_cast<std::ptrdiff_t>(*c.blockAt));
    }
    const auto range = FindSetpointRange(c.payload);
    ASSERT_EQ(range.has_value(), c.range);
    if (range) {
      EXPECT_EQ(range->upper, 100.0f);
      EXPECT_EQ(range->lower, 20.0f);
    }
  }
}

}  // namespace
