// A simulator on its pseudo-terminal and a client on the other end, for tests that talk to
// the instrument over the line.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "sim/pty_simulator.h"
#include "support/pty_client.h"

namespace sim_test {

constexpr std::uint8_t kAddress = 5;

inline sim::InstrumentConfig FixtureInstrument() {
  sim::InstrumentConfig config;
  config.address = kAddress;
  config.eraseMicros = 20'000;
  return config;
}

inline sim::SimulatorOptions FixtureOptions() {
  sim::SimulatorOptions options;
  options.baudRate = 115200;
  options.restartBlackoutMicros = 300'000;
  return options;
}

class SimulatorTest : public ::testing::Test {
 protected:
  explicit SimulatorTest(const sim::InstrumentConfig& config = FixtureInstrument(),
                         const sim::SimulatorOptions& options = FixtureOptions())
      : sim_(config, options), client_(sim_.DevicePath()) {}

  void SetUp() override {
    ASSERT_TRUE(client_.IsOpen()) << sim_.DevicePath();
    // Exact values unless a test wants them to move.
    instrument().SetRunDataLive(false, platform::Now());
  }

  sim::Instrument& instrument() { return sim_.instrument(); }
  Bytes Exchange(const Bytes& request, std::chrono::milliseconds firstByte = 1000ms) {
    return client_.Exchange(request, firstByte);
  }
  // The data of a reply to a 0x65/0x66 request at the fixture's address.
  Bytes ShortData(std::uint8_t sub, const Bytes& data = {}) {
    return ReplyData(Exchange(ShortFrame(kAddress, sub, data)));
  }
  Bytes LongData(std::uint8_t sub, const Bytes& data = {}) {
    return ReplyData(Exchange(LongFrame(kAddress, sub, data)));
  }

  // The traffic once the simulator has recorded `requests` requests in all (a reply can
  // reach the client before the simulator has written its record).
  std::vector<sim::TrafficRecord> TrafficOf(std::size_t requests) {
    EXPECT_TRUE(sim_.WaitForRequests(requests, 2000ms))
        << "requests handled: " << sim_.RequestCount();
    return sim_.Traffic();
  }

  sim::PtySimulator sim_;
  PtyClient client_;
};

}  // namespace sim_test
