/*
 * Turns a burst's parameter block into samples and moves blocks and samples into and out of the
 * transmit waveform record. Synthesis runs a phase in degrees from sample to sample; the envelope
 * and the AM modulations scale the sine, while the chirp and Barker modulations change the phase
 * step. Building checks the size, writes the payload and seals it last. Reading checks the size
 * before it trusts the counts, and the display path reads a record back and falls back on
 * synthesis when it holds no coarse samples.
 */
#include "tools/tx_waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/byte_codec.h"
#include "toolkit/id_exception.h"

namespace {

constexpr std::uint32_t kIdsCreateFileFailed = 18278;  // "Unable to create transmit Waveform file"
constexpr std::array<int, 7> kBarker7{-1, -1, -1, +1, +1, -1, +1};
constexpr std::array<int, 13> kBarker13{-1, -1, -1, -1, -1, +1, +1, -1, -1, +1, -1, +1, -1};

// Factor for the sine at sample i of n. Both cosine shapes start at 0 and reach 1 at n / 2; at n /
// 4 the plain one gives 0.5 and its square root about 0.707.
double Envelope(const TxWaveformParams& p, int i, int n) {
  switch (p.envelope) {
    case kEnvSqrtCos: return std::sqrt((1 - std::cos(2 * std::numbers::pi * i / n)) / 2);
    case kEnvCos: return (1 - std::cos(2 * std::numbers::pi * i / n)) / 2;
    case kEnvPrecomp: {
      const double a = p.envelopeParams[0];
      const double b = p.envelopeParams[1];
      const double g = p.envelopeParams[2];
      const double m = n * a;
      const int k = static_cast<int>(std::trunc(m));
      // The factor falls from 1 towards 0 up to sample k, then jumps to -1 and climbs back. With n
      // = 200 and a = 0.75, k is 150 and the last sample is 49 into the second segment, with base
      // 1 - 49 / 150. A split of at least 0.5 keeps i - k below m, so the base stays positive.
      const double h = i < k ? std::pow(1 - i / m, b) : -std::pow(1 - (i - k) / m, b);
      // g blends the shape with a flat 1: at 0 the envelope has no effect, at 1 only h counts.
      return h * g + (1 - g);
    }
    default: return 1;
  }
}

template <std::size_t L>
double BarkerStep(const std::array<int, L>& chips, int i, int n, double frequency, double rate,
                  double deviation) {
  const auto chip = static_cast<long long>(std::trunc(static_cast<double>(i) * L / n));
  double f = frequency;
  if (i >= 0 && i < n && chip >= 0 && chip < static_cast<long long>(L))
    f = frequency * (chips[static_cast<std::size_t>(chip)] * deviation / 100 + 1);
  return 360.0 / (rate / f);
}

void PutParams(std::span<std::uint8_t> out, std::size_t offset, const TxWaveformParams& p) {
  const auto bytes = p.Encode();
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

// Bytes that belong to no field stay 0. Decode ignores them, so decoding and encoding a block
// again does not preserve what they held.
std::array<std::uint8_t, kTxParamsBytes> TxWaveformParams::Encode() const {
  using namespace tx_waveform;
  std::array<std::uint8_t, kTxParamsBytes> out{};
  out[kParamSource] = source;
  out[kParamDuration] = durationUs;
  platform::WriteLe16(out, kParamFrequency, static_cast<std::uint16_t>(frequencyKHz));
  out[kParamModulation] = modulation;
  out[kParamEnvelope] = envelope;
  platform::WriteLeFloat(out, kParamModulationValue, modulationParam);
  for (std::size_t i = 0; i < 3; ++i)
    platform::WriteLeFloat(out, kParamEnvelopeValues + 4 * i, envelopeParams[i]);
  return out;
}

TxWaveformParams TxWaveformParams::Decode(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, kTxParamsBytes> in{};
  // A short input is padded with zeros and bytes past the block size are ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), in.size()), in.begin());
  using namespace tx_waveform;
  TxWaveformParams p;
  p.source = in[kParamSource];
  p.durationUs = in[kParamDuration];
  p.frequencyKHz = static_cast<std::int16_t>(platform::ReadLe16(in, kParamFrequency));
  p.modulation = in[kParamModulation];
  p.envelope = in[kParamEnvelope];
  p.modulationParam = platform::ReadLeFloat(in, kParamModulationValue);
  for (std::size_t i = 0; i < 3; ++i)
    p.envelopeParams[i] = platform::ReadLeFloat(in, kParamEnvelopeValues + 4 * i);
  return p;
}

std::optional<std::string_view> TxParamsProblem(const TxWaveformParams& p) {
  if (!std::isfinite(p.modulationParam)) return "The modulation parameter is not a number";
  if (p.envelope != kEnvPrecomp) return std::nullopt;
  // Must come before the range tests: comparisons with NaN are false, so NaN would pass them.
  for (float v : p.envelopeParams)
    if (!std::isfinite(v)) return "A pre-compensation parameter is not a number";
  // Below half the burst the second segment's base turns negative: a power of a negative
  // number has no value for the fractional exponents the editor offers.
  if (p.envelopeParams[0] < 0.5f || p.envelopeParams[0] > 1.0f)
    return "The pre-compensation split must lie between 0.5 and 1";
  if (p.envelopeParams[1] < 0 || p.envelopeParams[1] > 10)
    return "The pre-compensation exponent must lie between 0 and 10";
  return std::nullopt;
}

void SynthesizeTxWaveform(const TxWaveformParams& p, double rate,
                          std::vector<std::int16_t>& samples) {
  samples.clear();
  // Written as a negation so that a NaN rate is refused too. The samples are already cleared, so
  // each early return leaves them empty.
  if (TxParamsProblem(p) || !(rate > 0)) return;
  const double frequency = p.frequencyKHz;
  // The fraction is dropped: 8 us at 16666.67 kHz is 133.33, giving 133 samples.
  const double count = std::trunc(p.durationUs * rate / 1000.0);
  if (count < 10 || frequency < 10) return;
  const int n = static_cast<int>(count);
  const double baseStep = 360.0 / (rate / frequency);
  double phase = 0;
  samples.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double s = std::sin(phase * std::numbers::pi / 180.0);
    if (p.envelope != kEnvNone) s *= Envelope(p, i, n);
    double extra = 0;
    double step = baseStep;
    switch (p.modulation) {
      // Degrees added to the step, rising across the burst: with n = 200 and a parameter of 20,
      // from -10 at sample 0 through 0 at sample 100 to 9.9 at sample 199.
      case kModChirp: extra = (i - n / 2) * static_cast<double>(p.modulationParam) / n; break;
      // Gain climbs from 0.5 to nearly 1.5, so samples can leave the 0 to 254 of a plain sine. The
      // next case instead dips from 1 to 0.5 in mid-burst.
      case kModAmChirp1: s *= 1 - std::cos(i * std::numbers::pi / n) / 2; break;
      case kModAmChirp2: s *= 1 - std::sin(i * std::numbers::pi / n) / 2; break;
      case kModBarker7:
        step = BarkerStep(kBarker7, i, n, frequency, rate, p.modulationParam);
        break;
      case kModBarker13:
        step = BarkerStep(kBarker13, i, n, frequency, rate, p.modulationParam);
        break;
      default: break;
    }
    const double value = std::trunc((s + 1) * 127);
    // Clamped before the cast, because converting a double outside the int16 range is undefined. A
    // value that is not finite becomes the centre, 127.
    samples.push_back(std::isfinite(value)
                          ? static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0))
                          : std::int16_t{127});
    // Advanced after the sample is stored, so the burst starts at phase 0 and a change of chip
    // alters the slope without a jump in phase.
    phase += step + extra;
  }
}

TxWaveformParams DefaultCoarseParams(int frequencyKHz) {
  TxWaveformParams p;
  p.frequencyKHz = static_cast<std::int16_t>(frequencyKHz);
  p.durationUs = 8;
  p.modulation = kModBarker13;
  p.modulationParam = 15.0f;
  return p;
}

TxWaveformParams DefaultFineParams(int frequencyKHz) {
  TxWaveformParams p;
  p.frequencyKHz = static_cast<std::int16_t>(frequencyKHz);
  p.durationUs = 12;
  return p;
}

FlashFileRecordPtr BuildTxWaveformRecord(const TxWaveformSet& set) {
  const std::size_t c = set.coarseSamples.size();
  const std::size_t f = set.fineSamples.size();
  if (kTxSamplesOffset + 2 * (c + f) > kFileRecordMaxWords * 2)
    throw IdException(kIdsCreateFileFailed);
  FlashFileRecordPtr record =
      CreateFileRecord(kTxWaveformFileId, kTxSamplesOffset + 2 * (c + f), kTxWaveformVersion);
  const std::span<std::uint8_t> payload(FileRecordPayload(record.get()),
                                        FileRecordPayloadBytes(record.get()));
  platform::WriteLe16(payload, tx_waveform::kTag, kTxWaveformTag);
  PutParams(payload, tx_waveform::kCoarseParams, set.coarse);
  PutParams(payload, tx_waveform::kFineParams, set.fine);
  platform::WriteLe16(payload, tx_waveform::kCoarseCount, static_cast<std::uint16_t>(c));
  platform::WriteLe16(payload, tx_waveform::kFineCount, static_cast<std::uint16_t>(f));
  // The update adds 2 and hands back the old offset, so fine samples follow the coarse ones
  // directly: after 133 coarse samples they start at 68 + 266 = 334.
  std::size_t at = kTxSamplesOffset;
  for (std::int16_t s : set.coarseSamples)
    platform::WriteLe16(payload, (at += 2) - 2, static_cast<std::uint16_t>(s));
  for (std::int16_t s : set.fineSamples)
    platform::WriteLe16(payload, (at += 2) - 2, static_cast<std::uint16_t>(s));
  SealFileRecord(record.get());
  return record;
}

// Does not test the record's validity itself; TxWaveformForDisplay and TxWaveformEditor::Apply
// call IsValidFileRecord first.
std::optional<TxWaveformSet> ReadTxWaveformRecord(const FlashFileRecord* record) {
  if (!FileRecordPayload(record)) return std::nullopt;
  const std::span<const std::uint8_t> payload(FileRecordPayload(record),
                                              FileRecordPayloadBytes(record));
  if (payload.size() < kTxSamplesOffset) return std::nullopt;
  const std::size_t c = platform::ReadLe16(payload, tx_waveform::kCoarseCount);
  const std::size_t f = platform::ReadLe16(payload, tx_waveform::kFineCount);
  if (c == 0 && f == 0) return std::nullopt;
  if (payload.size() < kTxSamplesOffset + 2 * (c + f)) return std::nullopt;
  TxWaveformSet set;
  // An empty set rather than nullopt lets callers tell another tag from a record without a
  // waveform.
  if (platform::ReadLe16(payload, tx_waveform::kTag) != kTxWaveformTag) return set;
  set.coarse =
      TxWaveformParams::Decode(payload.subspan(tx_waveform::kCoarseParams, kTxParamsBytes));
  set.fine = TxWaveformParams::Decode(payload.subspan(tx_waveform::kFineParams, kTxParamsBytes));
  for (std::size_t i = 0; i < c; ++i)
    set.coarseSamples.push_back(
        static_cast<std::int16_t>(platform::ReadLe16(payload, kTxSamplesOffset + 2 * i)));
  for (std::size_t i = 0; i < f; ++i)
    set.fineSamples.push_back(
        static_cast<std::int16_t>(platform::ReadLe16(payload, kTxSamplesOffset + 2 * (c + i))));
  return set;
}

// Below 10 kHz both bursts come out empty, and the resulting record has counts of 0, which
// ReadTxWaveformRecord refuses.
FlashFileRecordPtr CreateDefaultTxWaveformRecord(int frequencyKHz) {
  TxWaveformSet set;
  set.coarse = DefaultCoarseParams(frequencyKHz);
  set.fine = DefaultFineParams(frequencyKHz);
  SynthesizeTxWaveform(set.coarse, kTxSampleRateKHz, set.coarseSamples);
  SynthesizeTxWaveform(set.fine, kTxSampleRateKHz, set.fineSamples);
  return BuildTxWaveformRecord(set);
}

void TxWaveformForDisplay(CQuorinFileMgr& files, std::vector<std::int16_t>& samples) {
  samples.clear();
  std::array<std::uint8_t, kSysParamFile.bytes> sysParam{};
  if (!files.ReadFile(kSysParamFile, sysParam.data(), sysParam.size())) return;
  const std::size_t length = platform::ReadLe16(sysParam, sys_param::kRxBufferSize);
  const FlashFileRecordPtr record = files.GetRecord(kTxWaveformFileId);
  if (length == 0 || !IsValidFileRecord(record)) return;
  const std::optional<TxWaveformSet> set = ReadTxWaveformRecord(record.get());
  if (!set) return;
  // The samples the instrument sends; a record without them shows the synthesis of its
  // block.
  std::vector<std::int16_t> burst = set->coarseSamples;
  // Reached with a record that has only fine samples, or with another tag; in the latter case the
  // zero block synthesises nothing and the display stays empty.
  if (burst.empty()) SynthesizeTxWaveform(set->coarse, kTxSampleRateKHz, burst);
  if (burst.empty()) return;
  // A burst of 133 in a capture of 500 starts at (500 - 133) / 2 = 183. One longer than the
  // capture starts at 0 and loses its tail.
  const std::size_t shown = std::min(burst.size(), length);
  samples.assign(length, 0);
  const std::size_t first = (length - shown) / 2;
  for (std::size_t i = 0; i < shown; ++i) samples[first + i] = TxDisplaySample(burst[i]);
}
