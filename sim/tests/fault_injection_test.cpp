// Each fault the simulator injects on demand, as the program's side of the line sees it.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/simulator_fixture.h"

namespace sim_test {
namespace {

using sim::Fault;
using sim::FaultKind;

// Sets the two fields that most cases need; micros is in microseconds, so 40'000 is 40 ms. Fields
// special to one kind (exceptionCode, pieces, byteIndex, command, count) keep their defaults until
// the caller sets them.
Fault MakeFault(FaultKind kind, std::int64_t micros = 0) {
  Fault fault;
  fault.kind = kind;
  fault.micros = micros;
  return fault;
}

class FaultInjectionTest : public SimulatorTest {
 protected:
  const Bytes request_ = LongFrame(kAddress, 0x01, Le16(10));
};

TEST_F(FaultInjectionTest, EachFaultChangesTheReplyAsNamed) {
  const Bytes normal = Exchange(request_);
  ASSERT_TRUE(CrcChecks(normal));
  // Must stay in step with every request sent. Each case adds one for the faulted request and one
  // for the normal one after it, so TrafficOf is given 2 in the first case and 4 in the second.
  std::size_t sent = 1;  // requests so far
  Bytes withoutByte4 = normal;
  withoutByte4.erase(withoutByte4.begin() + 4);

  Fault exception = MakeFault(FaultKind::ExceptionReply);
  exception.exceptionCode = 6;
  Fault split = MakeFault(FaultKind::SplitReply, 40'000);
  split.pieces = 3;
  Fault dropped = MakeFault(FaultKind::DroppedByte);
  dropped.byteIndex = 4;

  struct Case {
    const char* name;
    Fault fault;
    std::function<void(const Reception&, std::int64_t sentAt)> check;
  };
  const Case cases[] = {
      {"silence", MakeFault(FaultKind::Silence),
       [](const Reception& r, std::int64_t) { EXPECT_TRUE(r.bytes.empty()); }},
      {"bad CRC", MakeFault(FaultKind::BadCrc),
       [&](const Reception& r, std::int64_t) {
         ASSERT_EQ(r.bytes.size(), normal.size());
         EXPECT_FALSE(CrcChecks(r.bytes));
         // With equal length and all bytes but the last unchanged, the failing CRC can come only
         // from the last byte: the data itself arrives as usual.
         EXPECT_TRUE(std::equal(normal.begin(), normal.end() - 1, r.bytes.begin()));
       }},
      {"exception reply", exception,
       [](const Reception& r, std::int64_t) {
         EXPECT_EQ(r.bytes, ExceptionFrame(kAddress, 0x66, 6));
       }},
      {"split reply", split,
       [&](const Reception& r, std::int64_t) {
         EXPECT_EQ(r.bytes, normal);
         // A lower bound, since one piece may itself arrive over several reads. The gap check
         // likewise leaves 5 ms of slack below the 40 ms asked for.
         EXPECT_GE(r.reads, 3);
         EXPECT_GE(r.longestGap, 35'000);
       }},
      {"late reply", MakeFault(FaultKind::LateReply, 300'000),
       [&](const Reception& r, std::int64_t sentAt) {
         EXPECT_EQ(r.bytes, normal);
         EXPECT_GE(r.firstByteAt - sentAt, 300'000);
       }},
      {"dropped byte", dropped,
       [&](const Reception& r, std::int64_t) { EXPECT_EQ(r.bytes, withoutByte4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.InjectFault(c.fault);
    const std::int64_t sentAt = client_.Send(request_);
    c.check(client_.Receive(1000ms, 100ms), sentAt);
    // One request uses the fault up. A fault still pending here would spoil the normal exchange
    // below and the cases that follow.
    EXPECT_EQ(sim_.PendingFaults(), 0u);
    const std::vector<sim::TrafficRecord> traffic = TrafficOf(++sent);
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.back().fault, c.fault.kind);
    // The next request is answered normally again.
    EXPECT_EQ(Exchange(request_), normal);
    ++sent;
  }
}

TEST_F(FaultInjectionTest, ARestartBlackOutSilencesTheInstrumentForItsLength) {
  sim_.InjectFault(MakeFault(FaultKind::RestartBlackout, 600'000));
  // Taken before the request that sets off the blackout, so an answer less than 600 ms after this
  // moment would mean that the blackout ended early.
  const std::int64_t start = platform::Now();
  EXPECT_TRUE(Exchange(request_, 100ms).empty());
  EXPECT_EQ(instrument().Restarts(), 1);
  EXPECT_TRUE(sim_.InBlackout());
  // The blackout covers every command, not just the one that started it: an identify request stays
  // unanswered too.
  EXPECT_TRUE(Exchange(ShortFrame(kAddress, 0x7F), 100ms).empty());
  Bytes reply;
  // Asks again every 50 ms or so until something answers. The two-second limit ends the loop if
  // the instrument never comes back.
  while (reply.empty() && platform::Now() - start < 2'000'000)
    reply = Exchange(ShortFrame(kAddress, 0x7F), 50ms);
  EXPECT_GE(platform::Now() - start, 600'000);
  EXPECT_TRUE(CrcChecks(reply));
  EXPECT_GT(sim_.IgnoredBytes(), 0u);
}

TEST_F(FaultInjectionTest, AFaultCanBeKeptForOneCommandAndSeveralRequests) {
  Fault silence = MakeFault(FaultKind::Silence);
  // For the 0x66 function the filter holds the function in the high byte and the command in the
  // low byte, so 0x6601 matches request_. A standard function is given by its bare number, as with
  // 3 below.
  silence.command = 0x6601;
  // Counts matching requests only: the identify and register reads in between are answered and do
  // not use it up, so the third request_ is the first to get a reply.
  silence.count = 2;
  sim_.InjectFault(silence);
  EXPECT_TRUE(CrcChecks(Exchange(ShortFrame(kAddress, 0x7F))));  // other commands pass
  EXPECT_TRUE(Exchange(request_, 150ms).empty());
  EXPECT_TRUE(CrcChecks(Exchange(ModbusFrame(127, 3, 0, 12))));
  EXPECT_TRUE(Exchange(request_, 150ms).empty());
  EXPECT_TRUE(CrcChecks(Exchange(request_)));

  Fault badCrc = MakeFault(FaultKind::BadCrc);
  badCrc.command = 3;  // standard function 3
  sim_.InjectFault(badCrc);
  // A request that does not match leaves the fault waiting, so the register read after it still
  // gets the bad CRC.
  EXPECT_TRUE(CrcChecks(Exchange(request_)));
  EXPECT_FALSE(CrcChecks(Exchange(ModbusFrame(127, 3, 0, 12))));
}

TEST_F(FaultInjectionTest, GarbageOnTheLineIsSkippedAndTheNextRequestAnswered) {
  const Bytes normal = Exchange(request_);
  Bytes damaged = request_;
  damaged[6] ^= 0x10;  // the request's CRC no longer checks: no reply
  EXPECT_TRUE(Exchange(damaged, 150ms).empty());
  Bytes noisy = {0xFF, 0x00, 0x13};
  noisy.insert(noisy.end(), request_.begin(), request_.end());
  EXPECT_EQ(Exchange(noisy), normal);
  // A lower bound, because the three noise bytes ahead of the good request are skipped as well as
  // the whole damaged frame.
  EXPECT_GE(sim_.SkippedBytes(), damaged.size());
}

}  // namespace
}  // namespace sim_test
