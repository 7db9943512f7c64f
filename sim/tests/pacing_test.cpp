// Replies take the time the line takes: the request's bytes, the instrument's work and
// turn-around, then the reply at 10 bits a byte. Times are asserted as lower bounds only.
#include <gtest/gtest.h>

#include "support/simulator_fixture.h"

namespace sim_test {
namespace {

// The integer division cuts 520.8 down to 520. Rounding down keeps the sums below usable as lower
// bounds.
constexpr std::int64_t kByteMicros19200 = 10 * 1'000'000 / 19200;  // 520 us

sim::SimulatorOptions At19200() {
  sim::SimulatorOptions options = FixtureOptions();
  options.baudRate = 19200;
  return options;
}

class PacingTest : public SimulatorTest {
 protected:
  // The line speed has to be in the options before the base class starts the simulator.
  PacingTest() : SimulatorTest(FixtureInstrument(), At19200()) {}
};

TEST_F(PacingTest, AReplyTakesItsWireTimeAfterTheRequestAndTheTurnAround) {
  const Bytes request = LongFrame(kAddress, 0x01, Le16(9));  // 10 bytes; reply 276 bytes
  const std::int64_t sentAt = client_.Send(request);
  const Reception r = client_.Receive();
  // Header 6, file id 2, record 266 and CRC 2 make the 276 bytes.
  ASSERT_EQ(r.bytes.size(), 6u + 2 + 266 + 2);
  const std::int64_t requestWire = 10 * kByteMicros19200;
  const std::int64_t replyWire = static_cast<std::int64_t>(r.bytes.size()) * kByteMicros19200;
  // The power-on turn-around, 3 ms, which register 10 holds until it is written.
  const std::int64_t turnAround = 3000;
  EXPECT_GE(r.firstByteAt - sentAt, requestWire + turnAround);
  // One byte time is allowed off the total, about 140 ms of reply at this speed.
  EXPECT_GE(r.lastByteAt - sentAt, requestWire + turnAround + replyWire - kByteMicros19200);
  EXPECT_GT(r.reads, 10) << "the reply came in one piece, not paced";

  const sim::TrafficRecord t = TrafficOf(1).back();
  EXPECT_GE(t.requestEnd - t.requestStart, requestWire - kByteMicros19200);
  EXPECT_GE(t.replyStart - t.requestEnd, turnAround);
  EXPECT_GE(t.replyEnd - t.replyStart, replyWire);
}

TEST_F(PacingTest, TurnAroundAndEraseDelayTheReply) {
  // The new turn-around is measured on the next exchange, the second record, and not on this one.
  ASSERT_EQ(Exchange(ModbusFrame(127, 6, 10, 50)), ModbusFrame(127, 6, 10, 50));
  Exchange(ShortFrame(kAddress, 0x7F));
  sim::TrafficRecord t = TrafficOf(2).back();
  EXPECT_GE(t.replyStart - t.requestEnd, 50'000);

  ASSERT_EQ(Exchange(ShortFrame(kAddress, 0x04)), ShortFrame(kAddress, 0x04));
  t = TrafficOf(3).back();
  // The erase time comes on top of the 50 ms still in force.
  EXPECT_GE(t.replyStart - t.requestEnd, 50'000 + FixtureInstrument().eraseMicros);
}

TEST_F(PacingTest, TheRecordShowsTheGapBetweenFrames) {
  Exchange(ShortFrame(kAddress, 0x7F));
  std::this_thread::sleep_for(15ms);
  Exchange(ModbusFrame(127, 3, 0, 12));
  const std::vector<sim::TrafficRecord> traffic = TrafficOf(2);
  ASSERT_EQ(traffic.size(), 2u);
  // Measured from the end of the first reply to the start of the second request, so the 15 ms
  // sleep lies wholly inside it.
  EXPECT_GE(traffic[1].requestStart - traffic[0].replyEnd, 15'000);
  EXPECT_EQ(sim_.RequestCount(), 2u);
}

}  // namespace
}  // namespace sim_test
