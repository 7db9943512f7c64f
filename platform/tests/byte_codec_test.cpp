/*
 * Checks fixed-offset reads and writes on byte spans, appends to a vector, and a reader that steps
 * through a record. The free functions carry no state between calls: out of range, a read yields
 * zero and a write returns false. ByteReader does keep state, so its checks depend on call order:
 * once one read falls short, later reads on the same reader yield nothing.
 */
#include "platform/byte_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace platform;

TEST(ByteCodec, ReadsBothByteOrdersAtAnOffset) {
  // The leading 0xAA sits before offset 1, so a codec that ignored the offset would give a wrong
  // value.
  const std::array<std::uint8_t, 9> bytes{0xAA, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(ReadLe16(bytes, 1), 0x0201);
  EXPECT_EQ(ReadBe16(bytes, 1), 0x0102);
  EXPECT_EQ(ReadLe32(bytes, 1), 0x04030201u);
  EXPECT_EQ(ReadBe32(bytes, 1), 0x01020304u);
  EXPECT_EQ(ReadLe64(bytes, 1), 0x0807060504030201u);
  const std::array<std::uint8_t, 4> one{0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(ReadLeFloat(one, 0), 1.0f);
}

TEST(ByteCodec, NeverReadsOrWritesPastTheSpan) {
  std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
  struct Case {
    std::size_t offset;
    std::size_t width;
  };
  // The last two cases make offset plus width wrap: SIZE_MAX + 2 becomes 1, which would pass a
  // plain "end <= 4" test.
  for (const Case c :
       {Case{3, 2}, Case{4, 2}, Case{1, 4}, Case{5, 2}, Case{SIZE_MAX, 2}, Case{SIZE_MAX - 1, 4}}) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " width " << c.width);
    if (c.width == 2) {
      EXPECT_EQ(ReadLe16(bytes, c.offset), 0);
      EXPECT_EQ(ReadBe16(bytes, c.offset), 0);
      EXPECT_FALSE(WriteLe16(bytes, c.offset, 0xFFFF));
      EXPECT_FALSE(WriteBe16(bytes, c.offset, 0xFFFF));
    } else {
      EXPECT_EQ(ReadLe32(bytes, c.offset), 0u);
      EXPECT_FALSE(WriteLe32(bytes, c.offset, 0xFFFFFFFF));
    }
  }
  // The refused writes share this array, so a partial write in one case, such as 0xFF at index 3,
  // would show here.
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{1, 2, 3, 4}))
      << "a write that does not fit changes nothing";
  EXPECT_EQ(ReadLe16(std::span<const std::uint8_t>{}, 0), 0);
}

TEST(ByteCodec, WritesAndAppendsRoundTrip) {
  std::array<std::uint8_t, 8> bytes{};
  EXPECT_TRUE(WriteLe16(bytes, 0, 0x1234));
  EXPECT_TRUE(WriteBe16(bytes, 2, 0x1234));
  EXPECT_TRUE(WriteLe32(bytes, 4, 0xA1B2C3D4));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0x34, 0x12, 0x12, 0x34, 0xD4, 0xC3, 0xB2, 0xA1}));
  EXPECT_TRUE(WriteLeDouble(bytes, 0, -2.5));
  EXPECT_EQ(ReadLeDouble(bytes, 0), -2.5);

  std::vector<std::uint8_t> out;
  AppendLe16(out, 0x0102);
  AppendBe16(out, 0x0102);
  AppendLe32(out, 0x01020304);
  AppendBe32(out, 0x01020304);
  AppendLeFloat(out, 1.0f);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x02, 0x01, 0x01, 0x02, 0x04, 0x03, 0x02, 0x01, 0x01,
                                            0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3F}));
}

TEST(ByteReader, WalksARecordAndRecordsTheFirstShortRead) {
  const std::array<std::uint8_t, 7> bytes{0x07, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F};
  ByteReader in(bytes);
  EXPECT_EQ(in.U8(), 7);
  EXPECT_EQ(in.Le16(), 0x1234);
  EXPECT_EQ(in.LeFloat(), 1.0f);
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(in.Remaining(), 0u);

  // Five bytes less one and two leaves two, too few for the Le32 read.
  ByteReader cut(std::span<const std::uint8_t>(bytes).first(5));
  EXPECT_EQ(cut.U8(), 7);
  EXPECT_EQ(cut.Le16(), 0x1234);
  EXPECT_EQ(cut.Le32(), 0u) << "two bytes left: the read does not fit";
  EXPECT_TRUE(cut.ShortRead());
  EXPECT_EQ(cut.Position(), 3u) << "a short read does not move on";
  EXPECT_EQ(cut.U8(), 0) << "a reader once short stays short, though a byte would fit";
  EXPECT_TRUE(cut.Bytes(1).empty());
  // Remaining drops to zero after a short read although the position stays at 3 of 5.
  EXPECT_EQ(cut.Remaining(), 0u);
}

TEST(ByteReader, TakesSpansAndSkipsWithinBounds) {
  const std::array<std::uint8_t, 6> bytes{1, 2, 3, 4, 5, 6};
  // Starting at 1, three bytes bring the position to 4, and the Be16 read takes the last two.
  ByteReader in(bytes, 1);
  EXPECT_TRUE(in.Skip(0));
  const auto middle = in.Bytes(3);
  ASSERT_EQ(middle.size(), 3u);
  EXPECT_EQ(middle[0], 2);
  EXPECT_EQ(in.Be16(), 0x0506);
  EXPECT_FALSE(in.Skip(1));
  EXPECT_TRUE(in.ShortRead());
  EXPECT_TRUE(ByteReader(bytes, 7).ShortRead()) << "a start past the end is short at once";
}

}  // namespace
