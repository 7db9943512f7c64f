#include "comm/crc16.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/link_test_support.h"

namespace {

TEST(Crc16, KnownVectorIsAppendedLowByteFirstAndChecksToZero) {
  Bytes frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0, 0};
  EXPECT_EQ(Crc16(frame.data(), 6), 0xCDC5);
  AppendCrc16(frame.data(), frame.size());
  EXPECT_EQ(frame[6], 0xC5);
  EXPECT_EQ(frame[7], 0xCD);
  EXPECT_EQ(Crc16(frame.data(), frame.size()), 0);
}

// The whole-buffer CRC takes four bytes at a step; byte by byte must give the same at every
// length and alignment.
TEST(Crc16, SlicedComputationMatchesByteByByteAtEveryLengthAndOffset) {
  Bytes bytes(80);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t length = 0; length + offset <= bytes.size(); ++length) {
      Crc16Accumulator oneByOne;
      for (std::size_t i = 0; i < length; ++i) oneByOne.AddBytes(bytes.data() + offset + i, 1);
      EXPECT_EQ(Crc16(bytes.data() + offset, length), oneByOne.Value())
          << "offset " << offset << ", length " << length;
    }
  }
}

TEST(Crc16, AppendLeavesBuffersOfTwoBytesOrLessAlone) {
  for (std::size_t length : {0u, 1u, 2u}) {
    Bytes buffer{0xAA, 0xBB};
    AppendCrc16(buffer.data(), length);
    EXPECT_EQ(buffer, (Bytes{0xAA, 0xBB})) << length;
  }
}

TEST(Crc16, AccumulatorMatchesTheWholeComputationAndFeedsWordsLowByteFirst) {
  const Bytes bytes{0x44, 0x54, 0x01, 0x0A, 0x03, 0x00, 0x44, 0x54, 0x10, 0x20};
  Crc16Accumulator acc;
  acc.AddBytes(bytes.data(), 4);
  acc.AddBytes(bytes.data() + 4, bytes.size() - 4);
  EXPECT_EQ(acc.Value(), Crc16(bytes.data(), bytes.size()));

  const std::uint16_t words[] = {0x5444, 0x0A01, 0x0003, 0x5444, 0x2010};
  acc.Reset();
  acc.AddWords(words, 5);
  EXPECT_EQ(acc.Value(), Crc16(bytes.data(), bytes.size()));
  acc.Reset();
  EXPECT_EQ(acc.Value(), 0xFFFF);
}

TEST(Crc16, PrefixFreeFindsAnEarlierPrefixThatWouldPassAsAFrame) {
  const Bytes frame = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A});
  Bytes padded = frame;
  padded.push_back(0x55);  // a complete frame followed by one more byte
  struct Case {
    Bytes bytes;
    bool expected;
  } cases[] = {
      {{}, false},
      {{0x01, 0x02}, false},
      {frame, true},    // reaches 0 only with its last byte
      {padded, false},  // 0 already before the last byte
      {{0x01, 0x02, 0x03}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsCrcPrefixFree(c.bytes.data(), c.bytes.size()), c.expected) << Hex(c.bytes);
}

}  // namespace
