// The live side of the simulated instrument: run data that drifts gently over time (or holds
// still where a test wants exact values), the history samples the instrument streams, its
// received A/D waveforms and the data blocks it keeps under keys 1 and 2. Everything is a
// function of the time it is asked for, so replies are repeatable in tests.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct RunData {
  float deltaT = 1.25f;          // ns
  float filteredDeltaT = 1.20f;  // ns
  float flow = 125.0f;           // in the flow unit of the configuration (ml/min)
  float signalStrength = 78.0f;  // %
  std::int32_t total = 1000;
  float travelTime = 80.5f;    // us
  float soundSpeed = 4921.0f;  // ft/s
  std::uint32_t status = 0;
};

// History data kinds (the display-quantity codes of the configuration, offset 78 of file 6).
constexpr std::uint16_t kHistoryKindPairs = 7;  // delta T and filtered delta T, interleaved
constexpr std::size_t kHistoryMaxValuesPerReply = 128;
constexpr std::size_t kHistoryKeptValues = 4096;  // older values are gone

// A/D waveform selectors: 0 upstream, 1 downstream, 2 both as 8-bit pairs; +0x10 coarse.
constexpr std::uint16_t kA2dCoarseBit = 0x10;
constexpr std::size_t kA2dSamples = 256;

// How the instrument captures its received waveforms. Both directions are copies of one
// burst, the downstream one `delaySamples` later, so that their correlation peaks there.
struct A2dCapture {
  std::size_t samples = kA2dSamples;  // per direction
  int delaySamples = 4;
  std::uint16_t fineClockCode = 4;    // 50 MHz
  std::uint16_t coarseClockCode = 1;  // 12.5 MHz
  int captureStart = -1;              // microseconds, 0 to 4095; -1: half a window before the echo
  double amplitude = -1;              // peak counts; -1: from the signal strength
  double envelopeMicros = 1.0;        // the burst's width
  double burstMhz = 1.0;              // the transducer's frequency
};

// The flow a PID loop drives: it follows the output (holding register 4, 0 to 65520) with a
// first-order lag, reaching `fullScaleFlow` at full output.
struct PidLoopModel {
  double fullScaleFlow = 200.0;
  double timeConstantSeconds = 0.5;
};

constexpr std::int64_t kMaxTotalPeriodMicros = 10'000'000;  // one maximum total per 10 s

struct PidGains {
  float p = 0.5f, i = 0.1f, d = 0.0f;
};

class Measurement {
 public:
  explicit Measurement(std::int64_t startMicros, const PidLoopModel& loop = {})
      : start_(startMicros), base_(startMicros), loop_(loop) {}

  // New values from now on; the total counts on from values.total.
  void Set(const RunData& values, std::int64_t now);
  // Live: the values ripple by a few per cent and the total counts the flow. Still: the
  // values stay exactly as set. Switching keeps the values of this moment.
  void SetLive(bool live, std::int64_t now);
  bool Live() const { return live_; }
  void ResetTotal(std::int64_t now);
  // A restart begins the history sequence and the maximum-total periods anew.
  void Restart(std::int64_t now);

  RunData At(std::int64_t now) const;

  // File 0 "RunTimeData", 48 bytes: f32 delta T @0, filtered delta T @4, flow @8, signal
  // strength @12, i32 total @16, f32 travel time @32, sound speed @36, u32 status @44.
  std::vector<std::uint8_t> RunTimePayload(std::int64_t now, std::uint32_t extraStatus) const;

  // History reply data: u16 sequence of the first value sent, then f32 values from the one
  // expected next (or the most recent ones when that is out of reach); kind 7 sends pairs
  // and counts each value of a pair in the sequence.
  std::vector<std::uint8_t> HistoryData(std::uint16_t nextSequence, std::uint16_t kind,
                                        std::int64_t periodMicros, std::int64_t now) const;
  // One value of a history kind (display-quantity code) at a time; 0 for unknown kinds.
  float Quantity(std::uint16_t kind, std::int64_t t) const;

  // A/D reply data: u16 selector, u16 header (clock code in bits 12-15, capture start in
  // bits 0-11), then 16-bit samples (selector 0 or 1) or signed 8-bit pairs up, down (2).
  std::vector<std::uint8_t> A2dData(std::uint16_t selector, std::int64_t now) const;
  void SetA2dCapture(const A2dCapture& capture) { capture_ = capture; }
  const A2dCapture& Capture() const { return capture_; }

  // The loop's flow from now on heads for what `output` (register 4) asks for.
  void SetLoopOutput(std::uint16_t output, std::int64_t now);
  // Whether register 4 was written since power-on, and the flow the loop has reached.
  bool LoopDriven() const { return loopDriven_; }
  double LoopFlow(std::int64_t now) const;

  // Key 1, 24 bytes: u16 sequence @14 (counts the finished maximum-total periods), i32
  // maximum total @16, f32 set point @20.
  std::vector<std::uint8_t> MaxTotalBlock(float setpoint, std::int64_t now) const;
  // Key 2, 40 bytes: f32 set point, flow, error, P, I, D, output before saturation,
  // output, saturation error, then u32 0.
  std::vector<std::uint8_t> PidBlock(float setpoint, const PidGains& gains, std::int64_t now) const;

 private:
  double Ripple(std::int64_t t, double periodSeconds, double phase) const;
  double TotalAt(std::int64_t t) const;

  std::int64_t start_;  // power-on time: history and periods count from here
  std::int64_t base_;   // when the base values were set
  RunData values_;
  bool live_ = true;
  A2dCapture capture_;
  PidLoopModel loop_;
  bool loopDriven_ = false;
  double loopFrom_ = 0;    // the flow when the output last changed
  double loopTarget_ = 0;  // where it heads
  std::int64_t loopSince_ = 0;
};

}  // namespace sim
