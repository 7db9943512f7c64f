// Request frames come out of the byte stream whole and checked, however the bytes are cut,
// and the cutter finds the next good frame after garbage, a bad CRC or a lost byte.
#include "sim/frame_cutter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/pty_client.h"

namespace sim {
namespace {

using sim_test::Bytes;
using sim_test::LongFrame;
using sim_test::ModbusFrame;
using sim_test::ShortFrame;

struct Case {
  const char* name;
  Bytes frame;
};

// Covers the ways a frame's length is found: a standard request, short frames with and without an
// argument, and long frames with no data, a little and a lot.
std::vector<Case> Requests() {
  // These 602 data bytes (0x025A) need both bytes of the length field, so a cutter that read just
  // the low one would fail.
  Bytes bigWrite(2 + 600, 0x5A);
  return {
      {"read holding registers", ModbusFrame(1, 3, 0, 12)},
      {"identify", ShortFrame(127, 0x7F)},
      {"restart with argument", ShortFrame(1, 0x7E, sim_test::Le16(0x1234))},
      {"read file 10", LongFrame(127, 0x01, sim_test::Le16(10))},
      {"directory", LongFrame(127, 0x03)},
      {"long file write", LongFrame(1, 0x02, bigWrite)},
  };
}

// Takes frames until Next has none left. Under the default active line an unfinished frame stays
// in the cutter, so a later Feed can complete it.
std::vector<Bytes> Drain(FrameCutter& cutter, FrameCutter::Line line = FrameCutter::Line::kActive) {
  std::vector<Bytes> out;
  while (auto f = cutter.Next(line)) out.push_back(f->bytes);
  return out;
}

TEST(FrameCutterTest, CutsEachRequestWhateverPiecesItArrivesIn) {
  for (const Case& c : Requests()) {
    SCOPED_TRACE(c.name);
    const Bytes& frame = c.frame;
    // Whole, then split in two at every offset, then byte by byte.
    for (std::size_t split = 0; split <= frame.size(); ++split) {
      FrameCutter cutter;
      // At offset 0 this feed is empty, and at the last offset the second one is; neither may
      // yield a frame or disturb the cutter.
      cutter.Feed(std::span(frame).first(split), 0, 0);
      // Draining between the two feeds makes the cutter judge the partial frame. It has to hold
      // those bytes without skipping any, or the frame could not be completed.
      std::vector<Bytes> out = Drain(cutter);
      cutter.Feed(std::span(frame).subspan(split), 0, 0);
      for (Bytes& b : Drain(cutter)) out.push_back(std::move(b));
      ASSERT_EQ(out, std::vector<Bytes>{frame}) << "split at " << split;
      EXPECT_EQ(cutter.Pending(), 0u);
      EXPECT_EQ(cutter.SkippedBytes(), 0u);
    }
    FrameCutter cutter;
    std::vector<Bytes> out;
    for (std::uint8_t b : frame) {
      cutter.Feed(std::span(&b, 1), 0, 0);
      for (Bytes& f : Drain(cutter)) out.push_back(std::move(f));
    }
    EXPECT_EQ(out, std::vector<Bytes>{frame});
  }
}

TEST(FrameCutterTest, FindsTheNextGoodFrameAfterDamage) {
  const Bytes good = ShortFrame(127, 0x7F);
  Bytes badCrc = LongFrame(127, 0x01, sim_test::Le16(4));
  badCrc.back() ^= 0x40;
  Bytes lostByte = LongFrame(127, 0x01, sim_test::Le16(6));
  // One byte short, the frame's stated length reaches into the good frame behind it. After the
  // failed CRC the cutter has to look again from the bytes it already holds, or it would lose the
  // start of the good frame.
  lostByte.erase(lostByte.begin() + 6);
  // Such a length has to be refused at once: waiting for 65535 bytes would hold back the good
  // frame, as the line never goes idle in this test.
  const Bytes claimsTooMuch = {0x01, 0x66, 0x02, 0x00, 0xFF, 0xFF, 0x00};  // 65535 data bytes

  struct Damage {
    const char* name;
    Bytes before;
  };
  const Damage damages[] = {
      {"line noise", {0x00, 0xFF, 0x80, 0x93, 0x00}},
      {"frame with a bad CRC", badCrc},
      {"frame missing a byte", lostByte},
      {"length beyond any request", claimsTooMuch},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Bytes stream = d.before;
    stream.insert(stream.end(), good.begin(), good.end());
    FrameCutter cutter;
    cutter.Feed(stream, 0, 0);
    EXPECT_EQ(Drain(cutter), std::vector<Bytes>{good});
    // An exact count: every damaged byte is skipped and none of the good frame's.
    EXPECT_EQ(cutter.SkippedBytes(), d.before.size());
    EXPECT_EQ(cutter.Pending(), 0u);
  }
}

TEST(FrameCutterTest, AnUnfinishedFrameWaitsUntilTheLineIsIdle) {
  const Bytes frame = LongFrame(127, 0x01, sim_test::Le16(10));
  FrameCutter cutter;
  cutter.Feed(std::span(frame).first(frame.size() - 1), 0, 0);
  EXPECT_FALSE(cutter.Next());
  EXPECT_EQ(cutter.Pending(), frame.size() - 1);
  // The same bytes that were kept on an active line are given up once it is idle, and they count
  // as skipped.
  EXPECT_FALSE(cutter.Next(FrameCutter::Line::kIdle));
  EXPECT_EQ(cutter.Pending(), 0u);
  EXPECT_EQ(cutter.SkippedBytes(), frame.size() - 1);
}

TEST(FrameCutterTest, AnotherFunctionCountsOnlyWhenItsEightBytesCameTogether) {
  // Function 1 is outside the requests that may arrive in pieces; function 3, by contrast, is cut
  // correctly at every offset in the first test.
  const Bytes readCoils = ModbusFrame(1, 0x01, 0, 8);
  FrameCutter whole;
  whole.Feed(readCoils, 0, 0);
  EXPECT_EQ(Drain(whole), std::vector<Bytes>{readCoils});

  // In pieces it is taken for garbage, and what follows is found at once.
  const Bytes identify = ShortFrame(1, 0x7F);
  FrameCutter split;
  // Five of the eight bytes, with the rest never sent. They must not be held as the start of a
  // frame, or the identify request fed next would be taken for their missing end.
  split.Feed(std::span(readCoils).first(5), 0, 0);
  EXPECT_TRUE(Drain(split).empty());
  split.Feed(identify, 0, 0);
  EXPECT_EQ(Drain(split), std::vector<Bytes>{identify});
}

TEST(FrameCutterTest, FrameTimesComeFromTheBytesThatMadeIt) {
  const Bytes first = ShortFrame(1, 0x7F);  // 6 bytes
  const Bytes second = ModbusFrame(1, 4, 8, 8);
  Bytes stream = first;
  stream.insert(stream.end(), second.begin(), second.end());
  FrameCutter cutter;
  // The arguments are the time the first byte ended and the time per byte, so byte i ends at 1000
  // + i * 500. The first frame is bytes 0 to 5, ending at 3500; the second is bytes 6 to 13, from
  // 4000 to 7500. Both come from one Feed, so times must follow each byte's position and not the
  // moment of the call.
  cutter.Feed(stream, 1000, 500);
  auto a = cutter.Next();
  auto b = cutter.Next();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->firstByteEnd, 1000);
  EXPECT_EQ(a->lastByteEnd, 1000 + 5 * 500);
  EXPECT_EQ(b->firstByteEnd, 1000 + 6 * 500);
  EXPECT_EQ(b->lastByteEnd, 1000 + 13 * 500);
}

}  // namespace
}  // namespace sim
