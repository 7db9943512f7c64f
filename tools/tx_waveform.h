// Transmit bursts: the parameter block that describes one, its synthesis as samples
// centred on 127, and the transmit waveform record (instrument file 12) holding the coarse
// and the fine burst with their blocks.
//
// Record payload (version 1, 68 + 2 (c + f) bytes): u16 tag 0x31C2, the coarse block (30
// bytes), the fine block (30 bytes), 2 zero bytes, u16 c, u16 f, c coarse samples, f fine
// samples (int16).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/instrument_files.h"
#include "comm/quorin_file_mgr.h"

constexpr int kTxWaveformFileId = kTransmitWaveformFile.id;
constexpr int kTxWaveformVersion = kTransmitWaveformFile.version;
constexpr std::uint16_t kTxWaveformTag = tx_waveform::kTagValue;
constexpr std::size_t kTxParamsBytes = tx_waveform::kParamsBytes;
constexpr std::size_t kTxHeaderBytes = tx_waveform::kHeaderBytes;
constexpr std::size_t kTxSamplesOffset = tx_waveform::kSamples;
// The editor's and the record's sample rate: a 60 ns sample period.
constexpr double kTxSampleRateKHz = 16666.666666666668;

enum TxModulation : std::uint8_t {
  kModNone = 0,
  kModChirp = 1,
  kModAmChirp1 = 2,
  kModAmChirp2 = 3,
  kModBarker7 = 4,
  kModBarker13 = 5,
};
enum TxEnvelope : std::uint8_t { kEnvNone = 0, kEnvSqrtCos = 1, kEnvCos = 2, kEnvPrecomp = 3 };

struct TxWaveformParams {
  std::uint8_t source = 0;  // 0 synthesised, 1 imported
  std::uint8_t durationUs = 0;
  std::int16_t frequencyKHz = 0;
  std::uint8_t modulation = kModNone;
  std::uint8_t envelope = kEnvNone;
  float modulationParam = 0;
  std::array<float, 3> envelopeParams{};

  std::array<std::uint8_t, kTxParamsBytes> Encode() const;
  static TxWaveformParams Decode(std::span<const std::uint8_t> bytes);  // zeros past the end
};

// The editor's ranges of the typed values; a typed value is clamped into them.
struct TxParamRange {
  double minimum;
  double maximum;
};
inline constexpr TxParamRange kTxFrequencyRange{500, 2500};
inline constexpr TxParamRange kTxDurationRange{2, 40};
inline constexpr TxParamRange kTxModulationParamRange{0, 50};
inline constexpr std::array<TxParamRange, 3> kTxEnvelopeParamRanges{{{0, 1}, {1, 10}, {0, 1}}};

// Names in the order the editor lists them, with their codes.
struct TxKindName {
  std::uint8_t code;
  std::string_view name;
};
inline constexpr std::array<TxKindName, 6> kTxModulationNames{{{kModNone, "None"},
                                                               {kModChirp, "Chirp"},
                                                               {kModBarker7, "FM Barker7"},
                                                               {kModBarker13, "FM Barker13"},
                                                               {kModAmChirp1, "AM Chirp-1"},
                                                               {kModAmChirp2, "AM Chirp-2"}}};
inline constexpr std::array<TxKindName, 4> kTxEnvelopeNames{
    {{kEnvNone, "None"}, {kEnvSqrtCos, "Sqrt Cos"}, {kEnvCos, "Cos"}, {kEnvPrecomp, "Precomp"}}};

// Why a block cannot be synthesised: a pre-compensation envelope whose parameters would
// give samples that are not numbers. Empty when it can.
std::optional<std::string_view> TxParamsProblem(const TxWaveformParams& params);

// The burst's samples; empty below 10 samples or 10 kHz, and for a block TxParamsProblem
// refuses.
void SynthesizeTxWaveform(const TxWaveformParams& params, double sampleRateKHz,
                          std::vector<std::int16_t>& samples);

TxWaveformParams DefaultCoarseParams(int frequencyKHz);
TxWaveformParams DefaultFineParams(int frequencyKHz);

// A sample shown against A/D data: centred on 0 and scaled.
constexpr std::int16_t TxDisplaySample(std::int16_t sample) {
  return static_cast<std::int16_t>((sample - 127) * 12);
}

// The transmit burst as the A/D data chart shows it in place of the downstream waveform:
// as many samples as the A/D capture holds (the 16-bit value at byte 2 of file 10), the
// instrument's coarse burst (file 12) centred among them through TxDisplaySample, zeros
// around it. Empty when the manager holds no such burst or the capture length is 0.
void TxWaveformForDisplay(CQuorinFileMgr& files, std::vector<std::int16_t>& samples);

// The two bursts of a record.
struct TxWaveformSet {
  TxWaveformParams coarse;
  TxWaveformParams fine;
  std::vector<std::int16_t> coarseSamples;
  std::vector<std::int16_t> fineSamples;
};

// The sealed record; IdException 18278 "Unable to create transmit Waveform file" when the
// bursts are too long for a record.
FlashFileRecordPtr BuildTxWaveformRecord(const TxWaveformSet& set);
// The bursts of a record: none when it holds no waveform (both counts 0) or fewer bytes
// than its counts say; zero blocks and no samples for a record of another tag.
std::optional<TxWaveformSet> ReadTxWaveformRecord(const FlashFileRecord* record);

// The default record: coarse FM Barker13 and fine plain bursts at `frequencyKHz`.
FlashFileRecordPtr CreateDefaultTxWaveformRecord(int frequencyKHz);
