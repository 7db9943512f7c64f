#include "sim/measurement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "comm/instrument_files.h"
#include "platform/byte_codec.h"

namespace sim {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kFlowRipple = 0.04;         // relative
constexpr double kFlowRipplePeriod = 7.0;    // s
constexpr double kFlowPerSecond = 1 / 60.0;  // the flow unit is per minute

double Seconds(std::int64_t micros) { return micros / 1e6; }

std::int32_t ToInt32(double v) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::lround(std::clamp(v, lo, hi)));
}

// A small deterministic noise in [-1, 1] for sample i of a capture taken at time s.
double Noise(std::uint64_t i, std::uint64_t s) {
  std::uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ull ^ (s + 7) * 0xC2B2AE3D27D4EB4Full;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return static_cast<double>(x % 2001) / 1000.0 - 1.0;
}

}  // namespace

double Measurement::Ripple(std::int64_t t, double periodSeconds, double phase) const {
  if (!live_) return 0;
  return std::sin(kTwoPi * Seconds(t - start_) / periodSeconds + phase);
}

double Measurement::TotalAt(std::int64_t t) const {
  if (!live_) return values_.total;
  // The integral of flow * (1 + a sin(w (s - start))) from base_ to t, in seconds.
  const double w = kTwoPi / kFlowRipplePeriod;
  const double cosines = std::cos(w * Seconds(t - start_)) - std::cos(w * Seconds(base_ - start_));
  const double integral = Seconds(t - base_) - kFlowRipple / w * cosines;
  return values_.total + values_.flow * kFlowPerSecond * integral;
}

void Measurement::Set(const RunData& values, std::int64_t now) {
  values_ = values;
  base_ = now;
}

void Measurement::SetLive(bool live, std::int64_t now) {
  if (live == live_) return;
  values_ = At(now);
  base_ = now;
  live_ = live;
}

void Measurement::ResetTotal(std::int64_t now) {
  values_ = At(now);
  values_.total = 0;
  base_ = now;
}

void Measurement::Restart(std::int64_t now) {
  values_ = At(now);
  loopDriven_ = false;
  base_ = now;
  start_ = now;
}

RunData Measurement::At(std::int64_t now) const {
  RunData v = values_;
  const double flowFactor = 1 + kFlowRipple * Ripple(now, kFlowRipplePeriod, 0);
  v.flow = static_cast<float>(values_.flow * flowFactor);
  v.deltaT = static_cast<float>(values_.deltaT * flowFactor + 0.02 * Ripple(now, 1.3, 1));
  v.filteredDeltaT = static_cast<float>(values_.filteredDeltaT *
                                        (1 + kFlowRipple * Ripple(now, kFlowRipplePeriod, -0.3)));
  v.signalStrength = static_cast<float>(values_.signalStrength + 1.5 * Ripple(now, 13, 2));
  v.travelTime = static_cast<float>(values_.travelTime + 0.05 * Ripple(now, 17, 0.5));
  v.soundSpeed = static_cast<float>(values_.soundSpeed - 2.0 * Ripple(now, 17, 0.5));
  v.total = ToInt32(TotalAt(now));
  // A flow driven by the output follows the loop, in the run data as in the PID block.
  if (loopDriven_) v.flow = static_cast<float>(LoopFlow(now));
  return v;
}

std::vector<std::uint8_t> Measurement::RunTimePayload(std::int64_t now,
                                                      std::uint32_t extraStatus) const {
  const RunData v = At(now);
  using namespace run_time_data;
  std::vector<std::uint8_t> p(kRunTimeDataFile.bytes, 0);
  platform::WriteLeFloat(p, kDeltaT, v.deltaT);
  platform::WriteLeFloat(p, kFilteredDeltaT, v.filteredDeltaT);
  platform::WriteLeFloat(p, kFlowRate, v.flow);
  platform::WriteLeFloat(p, kSignalStrength, v.signalStrength);
  platform::WriteLe32(p, kTotal, static_cast<std::uint32_t>(v.total));
  platform::WriteLeFloat(p, kTravelTime, v.travelTime);
  platform::WriteLeFloat(p, kSoundSpeed, v.soundSpeed);
  platform::WriteLe32(p, kStatusWord, v.status | extraStatus);
  return p;
}

float Measurement::Quantity(std::uint16_t kind, std::int64_t t) const {
  const RunData v = At(t);
  switch (kind) {
    case 0: return v.deltaT;
    case 1: return v.filteredDeltaT;
    case 2: return v.flow;
    case 3: return v.travelTime;
    case 4: return v.soundSpeed;
    case 5: return v.signalStrength;
    case 6: return static_cast<float>(std::round(18.0 * v.signalStrength));  // max A/D count
    case 7: return v.deltaT;
    case 8: return static_cast<float>(v.flow * (1 + 0.01 * Ripple(t, 0.9, 0)));
    default: return 0;
  }
}

std::vector<std::uint8_t> Measurement::HistoryData(std::uint16_t nextSequence, std::uint16_t kind,
                                                   std::int64_t periodMicros,
                                                   std::int64_t now) const {
  const bool pairs = kind == kHistoryKindPairs;
  const std::int64_t perSample = pairs ? 2 : 1;
  const std::int64_t samples = now > start_ ? (now - start_) / periodMicros : 0;
  const std::int64_t produced = samples * perSample;
  const std::uint16_t wanted = pairs ? nextSequence & ~1u : nextSequence;
  const std::int64_t reachable = std::min<std::int64_t>(produced, kHistoryKeptValues);
  // How far the caller is behind, in the instrument's 16-bit sequence numbers.
  const auto behind = static_cast<std::uint16_t>(static_cast<std::uint16_t>(produced) - wanted);
  const std::int64_t maxPerReply = static_cast<std::int64_t>(kHistoryMaxValuesPerReply);
  const std::int64_t first =
      behind <= reachable ? produced - behind : produced - std::min(reachable, maxPerReply);
  const std::int64_t count = std::min(produced - first, maxPerReply);

  std::vector<std::uint8_t> out;
  platform::AppendLe16(out, static_cast<std::uint16_t>(first));
  for (std::int64_t value = first; value < first + count; ++value) {
    const std::int64_t sample = value / perSample;
    const std::int64_t t = start_ + (sample + 1) * periodMicros;
    const std::uint16_t quantity = pairs ? (value % 2 ? 1 : 0) : kind;
    platform::AppendLeFloat(out, Quantity(quantity, t));
  }
  return out;
}

std::vector<std::uint8_t> Measurement::A2dData(std::uint16_t selector, std::int64_t now) const {
  const RunData v = At(now);
  const A2dCapture& c = capture_;
  const bool coarse = selector & kA2dCoarseBit;
  const std::uint16_t clockCode = coarse ? c.coarseClockCode : c.fineClockCode;
  // A clock code of 0 is what a damaged instrument reports; its samples still come at 12.5 MHz.
  const double mhz = 12.5 * std::max<std::uint16_t>(clockCode, 1);
  const auto n = static_cast<long>(c.samples);
  // The capture starts half a window before the echo is due, unless set.
  const long start = c.captureStart >= 0
                         ? std::min(c.captureStart, 0xFFF)
                         : std::clamp(std::lround(v.travelTime - n / 2.0 / mhz), 0L, 0xFFFL);
  const double amplitude =
      c.amplitude >= 0 ? c.amplitude : std::clamp(18.0 * v.signalStrength, 0.0, 2000.0);
  // Every read is a fresh capture with noise of its own: the program keeps at least 10 ms
  // between exchanges, so two reads never share a microsecond.
  const auto slot = static_cast<std::uint64_t>(now);
  const double width = c.envelopeMicros > 0 ? c.envelopeMicros : 1.0;

  // One burst centred in the window; the downstream copy is the same burst, later.
  auto burst = [&](long i) {
    const double t = (static_cast<double>(i) - n / 2.0) / mhz;
    const double envelope = std::exp(-(t / width) * (t / width));
    const double s = amplitude * envelope * std::sin(kTwoPi * c.burstMhz * t) +
                     8 * Noise(static_cast<std::uint64_t>(i + n), slot);
    return static_cast<std::int16_t>(std::clamp(std::lround(s), -2047L, 2047L));
  };

  std::vector<std::uint8_t> out;
  platform::AppendLe16(out, selector);
  platform::AppendLe16(out, static_cast<std::uint16_t>((clockCode & 0xF) << 12 | start));
  const std::uint16_t channel = selector & 0x0F;
  for (long i = 0; i < n; ++i) {
    const std::int16_t up = burst(i);
    const std::int16_t down = burst(i - c.delaySamples);
    if (channel == 2) {
      out.push_back(static_cast<std::uint8_t>(up >> 4));
      out.push_back(static_cast<std::uint8_t>(down >> 4));
    } else {
      platform::AppendLe16(out, static_cast<std::uint16_t>(channel == 1 ? down : up));
    }
  }
  return out;
}

void Measurement::SetLoopOutput(std::uint16_t output, std::int64_t now) {
  loopFrom_ = LoopFlow(now);
  loopTarget_ = loop_.fullScaleFlow * output / 65520.0;
  loopSince_ = now;
  loopDriven_ = true;
}

double Measurement::LoopFlow(std::int64_t now) const {
  if (!loopDriven_) return At(now).flow;
  const double elapsed = std::max(0.0, Seconds(now - loopSince_));
  return loopTarget_ + (loopFrom_ - loopTarget_) * std::exp(-elapsed / loop_.timeConstantSeconds);
}

std::vector<std::uint8_t> Measurement::MaxTotalBlock(float setpoint, std::int64_t now) const {
  const std::int64_t periods = now > start_ ? (now - start_) / kMaxTotalPeriodMicros : 0;
  const std::int32_t maxTotal =
      periods > 0 ? ToInt32(TotalAt(start_ + periods * kMaxTotalPeriodMicros)) : 0;
  std::vector<std::uint8_t> block(max_total_block::kBytes, 0);
  platform::WriteLe16(block, max_total_block::kAdOffset, 1);
  platform::WriteLe16(block, max_total_block::kSequence, static_cast<std::uint16_t>(periods));
  platform::WriteLe32(block, max_total_block::kMaxTotal, static_cast<std::uint32_t>(maxTotal));
  platform::WriteLeFloat(block, max_total_block::kSetpoint, setpoint);
  return block;
}

std::vector<std::uint8_t> Measurement::PidBlock(float setpoint, const PidGains& gains,
                                                std::int64_t now) const {
  const auto flow = static_cast<float>(LoopFlow(now));
  const float error = setpoint - flow;
  const float p = gains.p * error;
  const float i = gains.i * error;
  const float d = 0.0f;
  const float raw = p + i + d;
  const float output = std::clamp(raw, 0.0f, 100.0f);
  std::vector<std::uint8_t> block(pid_block::kBytes, 0);
  platform::WriteLeFloat(block, pid_block::kSetpoint, setpoint);
  platform::WriteLeFloat(block, pid_block::kFlowRate, flow);
  platform::WriteLeFloat(block, pid_block::kError, error);
  platform::WriteLeFloat(block, pid_block::kOutputP, p);
  platform::WriteLeFloat(block, pid_block::kOutputI, i);
  platform::WriteLeFloat(block, pid_block::kOutputD, d);
  platform::WriteLeFloat(block, pid_block::kRawOutput, raw);
  platform::WriteLeFloat(block, pid_block::kOutput, output);
  platform::WriteLeFloat(block, pid_block::kSaturationError, raw - output);
  return block;
}

}  // namespace sim
