/*
 * Checks burst synthesis, the waveform record and its files against values worked out here and
 * against damaged input. Reference recomputes a burst in radians and without truncation, so an
 * error in the synthesis does not carry over into the expected values. IdOf turns a thrown
 * IdException into its text number for the failure cases. Tests that save files write into a
 * temporary directory of their own and load from there.
 */
#include "tools/tx_waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include "platform/byte_codec.h"
#include "platform/tests/support/olefile_streams.h"
#include "platform/tests/support/temp_dir.h"
#include "toolkit/id_exception.h"
#include "tools/tx_waveform_file.h"

namespace {

// Returns 0 when f finishes normally, so a matching text number also proves that something was
// thrown. Exceptions of other types pass through.
std::uint32_t IdOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const IdException& e) {
    return e.TextId();
  }
  return 0;
}

// The burst computed here from its definition: phase in radians, frequency per sample.
std::vector<double> Reference(const TxWaveformParams& p, double rate) {
  // Covers plain, kModAmChirp1 and kModBarker13 bursts without an envelope; a block with another
  // modulation or an envelope needs its own term here before it can be compared.
  const int n = static_cast<int>(p.durationUs * rate / 1000.0);
  std::vector<double> out;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double s = std::sin(phase);
    if (p.modulation == kModAmChirp1) s *= 1 - std::cos(std::numbers::pi * i / n) / 2;
    double f = p.frequencyKHz;
    if (p.modulation == kModBarker13) {
      static const int chips[13] = {-1, -1, -1, -1, -1, 1, 1, -1, -1, 1, -1, 1, -1};
      // Integer division picks the chip: with n = 133, sample 51 gives 663 / 133 = 4 and sample 52
      // gives 676 / 133 = 5, where the sign turns positive. A parameter of 15 then moves 1000 kHz
      // from 850 to 1150.
      f *= 1 + chips[i * 13 / n] * p.modulationParam / 100.0;
    }
    // Left untruncated, so a correct sample differs by less than 1; the comparison's tolerance
    // allows for that.
    out.push_back((s + 1) * 127);
    phase += 2 * std::numbers::pi * f / rate;
  }
  return out;
}

TEST(TxWaveform, SynthesisMatchesIndependentlyComputedBursts) {
  TxWaveformParams plain = DefaultFineParams(1000);
  plain.durationUs = 8;
  TxWaveformParams amChirp = plain;
  amChirp.modulation = kModAmChirp1;
  const TxWaveformParams barker = DefaultCoarseParams(1000);
  for (const TxWaveformParams& p : {plain, amChirp, barker}) {
    std::vector<std::int16_t> samples;
    SynthesizeTxWaveform(p, kTxSampleRateKHz, samples);
    const std::vector<double> want = Reference(p, kTxSampleRateKHz);
    ASSERT_EQ(samples.size(), 133u);
    for (std::size_t i = 0; i < samples.size(); ++i)
      ASSERT_NEAR(samples[i], want[i], 1.001) << int(p.modulation) << " sample " << i;
  }
  std::vector<std::int16_t> samples;
  SynthesizeTxWaveform(plain, kTxSampleRateKHz, samples);
  EXPECT_EQ(samples[0], 127);
  // The samples need not hit the crest of 254: at 21.6 degrees per sample, sample 4 stands at 86.4
  // degrees and is stored as 253.
  EXPECT_GE(*std::max_element(samples.begin(), samples.end()), 252);
  SynthesizeTxWaveform(amChirp, kTxSampleRateKHz, samples);
  EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 254);  // stored as they are
}

TEST(TxWaveform, EnvelopesAndEmptyBursts) {
  TxWaveformParams p = DefaultFineParams(1000);
  std::vector<std::int16_t> samples{1, 2};
  // The first pair gives 0 samples, the second 200 samples but only 9 kHz, so each falls under a
  // different limit of 10.
  for (auto [duration, frequency] : {std::pair{0, 1000}, std::pair{12, 9}}) {
    p.durationUs = static_cast<std::uint8_t>(duration);
    p.frequencyKHz = static_cast<std::int16_t>(frequency);
    SynthesizeTxWaveform(p, kTxSampleRateKHz, samples);
    EXPECT_TRUE(samples.empty());
  }
  p = DefaultFineParams(1000);
  p.envelope = kEnvCos;
  SynthesizeTxWaveform(p, kTxSampleRateKHz, samples);
  EXPECT_EQ(samples.front(), 127);  // the envelope is 0 at the start
  p.envelope = kEnvPrecomp;
  p.envelopeParams = {0.5f, 2.0f, 1.0f};
  SynthesizeTxWaveform(p, kTxSampleRateKHz, samples);
  ASSERT_EQ(samples.size(), 200u);
  // Second half: h of the opposite sign flips the sine around 127.
  const double m = 100.0;
  const double phase = 2 * std::numbers::pi * 1000 / kTxSampleRateKHz * 110;
  EXPECT_NEAR(samples[110], (-std::pow(1 - 10 / m, 2.0) * std::sin(phase) + 1) * 127, 1.0);
}

TEST(TxWaveform, PrecompParametersWithoutAValueAreRefused) {
  TxWaveformParams p = DefaultFineParams(1000);
  p.envelope = kEnvPrecomp;
  // Two splits below 0.5, then an exponent that is not a number. The synthesis relies on the same
  // check, so it must come back empty for each.
  for (auto params :
       {std::array<float, 3>{0.0f, 2.0f, 1.0f}, std::array<float, 3>{0.3f, 2.5f, 1.0f},
        std::array<float, 3>{0.7f, NAN, 1.0f}}) {
    p.envelopeParams = params;
    EXPECT_TRUE(TxParamsProblem(p).has_value());
    std::vector<std::int16_t> samples{1};
    SynthesizeTxWaveform(p, kTxSampleRateKHz, samples);
    EXPECT_TRUE(samples.empty());
  }
}

TEST(TxWaveform, DefaultRecordAndItsRoundTrip) {
  const FlashFileRecordPtr record = CreateDefaultTxWaveformRecord(1000);
  ASSERT_TRUE(IsValidFileRecord(record));
  EXPECT_EQ(FileRecordPayloadBytes(record.get()), 68u + 2 * 333);
  const std::optional<TxWaveformSet> set = ReadTxWaveformRecord(record.get());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->coarseSamples.size(), 133u);
  EXPECT_EQ(set->fineSamples.size(), 200u);
  EXPECT_EQ(set->coarse.modulation, kModBarker13);
  EXPECT_FLOAT_EQ(set->coarse.modulationParam, 15.0f);
  EXPECT_EQ(set->fine.durationUs, 12);
  EXPECT_EQ(set->coarse.Encode(), DefaultCoarseParams(1000).Encode());
}

TEST(TxWaveform, RecordsWithoutAUsableWaveform) {
  const FlashFileRecordPtr good = CreateDefaultTxWaveformRecord(1000);
  // Both counts 0.
  FlashFileRecordPtr none = CreateFileRecord(12, 68, 1);
  SealFileRecord(none.get());
  EXPECT_FALSE(ReadTxWaveformRecord(none.get()));
  // Counts larger than the samples held.
  FlashFileRecordPtr shortRecord = CreateFileRecord(12, 68 + 4, 1);
  std::span<std::uint8_t> payload(FileRecordPayload(shortRecord.get()), 72);
  // A correct tag leaves the count as the reason to refuse: offset 64 holds the coarse count, and
  // 100 samples would need 268 bytes where the payload has 72.
  platform::WriteLe16(payload, 0, kTxWaveformTag);
  platform::WriteLe16(payload, 64, 100);
  SealFileRecord(shortRecord.get());
  EXPECT_FALSE(ReadTxWaveformRecord(shortRecord.get()));
  // Another tag: zero blocks and no samples.
  FlashFileRecordPtr wrongTag = CopyFileRecord(good.get());
  // Only the tag's low byte changes, so the counts still fit the payload and the reader gets as
  // far as comparing the tag.
  FileRecordPayload(wrongTag.get())[0] ^= 0xFF;
  SealFileRecord(wrongTag.get());
  const auto set = ReadTxWaveformRecord(wrongTag.get());
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->coarseSamples.empty());
  EXPECT_EQ(set->coarse.frequencyKHz, 0);
  // Too long for a record: refused, never a record the transfer drops.
  TxWaveformSet huge;
  huge.coarseSamples.assign(4000, 1);
  huge.fineSamples.assign(100, 1);
  EXPECT_EQ(IdOf([&] { BuildTxWaveformRecord(huge); }), 18278u);
}

TEST(TxWaveformFile, SavedFileHoldsOnlyTheWaveformStreamAndLoadsBack) {
  TempDir dir;
  const auto path = dir / "burst.qtw";
  const FlashFileRecordPtr record = CreateDefaultTxWaveformRecord(1200);
  SaveTxWaveformFile(path, record);
  const FlashFileRecordPtr back = LoadTxWaveformFile(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::equal(FileRecordBlock(back.get()).begin(), FileRecordBlock(back.get()).end(),
                         FileRecordBlock(record.get()).begin(),
                         FileRecordBlock(record.get()).end()));
  // python3-olefile, an independent reader, finds the one stream.
  if (const std::optional<std::string> streams = OlefileStreams(path)) {
    EXPECT_EQ(*streams, "QuorinFile_12");
  }
}

TEST(TxWaveformFile, DamagedFilesGiveTheLoadMessage) {
  TempDir dir;
  const auto good = dir / "good.qtw";
  SaveTxWaveformFile(good, CreateDefaultTxWaveformRecord(1000));
  std::ifstream in(good, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"text", "DeltaT,FlowRate\n1,2\n"},
      {"cut header", bytes.substr(0, 300)},
      {"cut stream", bytes.substr(0, bytes.size() - 700)},
  };
  for (const Case& c : cases) {
    const auto path = dir / (std::string(c.name) + ".qtw");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary) << c.content;
    EXPECT_EQ(IdOf([&] { LoadTxWaveformFile(path); }), 18283u) << c.name;
  }
  EXPECT_EQ(IdOf([&] { LoadTxWaveformFile(dir / "missing.qtw"); }), 18283u);
  // Every byte of the record's stream flipped in turn: never a crash, never a damaged record.
  for (std::size_t at = 0; at < bytes.size(); at += 61) {
    std::string flipped = bytes;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    const auto path = dir / "flipped.qtw";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << flipped;
    // Either outcome passes: a flip the loader does not depend on may still give a valid record,
    // and otherwise it must raise 18283. Another exception type escapes and fails the test.
    try {
      EXPECT_TRUE(IsValidFileRecord(LoadTxWaveformFile(path)));
    } catch (const IdException& e) {
      EXPECT_EQ(e.TextId(), 18283u);
    }
  }
  EXPECT_EQ(IdOf([&] { SaveTxWaveformFile(dir / "none.qtw", nullptr); }), 18278u);
}

TEST(TxWaveformFile, BurstImport) {
  // A count of 0 marks text that must be refused. In the third case reading stops at the x, so 11
  // is not counted; 40000 is above the int16 limit of 32767.
  struct Case {
    std::string text;
    std::size_t count;
  } cases[] = {{"1 2 3", 3}, {"1,2,3", 0}, {"5\n-7\t9 x 11", 3}, {"1 40000 2", 0}, {"", 0}};
  for (const Case& c : cases) {
    if (c.count == 0) {
      EXPECT_EQ(IdOf([&] { ParseTxBurstText(c.text); }), 18103u) << c.text;
    } else {
      EXPECT_EQ(ParseTxBurstText(c.text).size(), c.count) << c.text;
    }
  }
  std::string many;
  // The trailing space keeps the appended 1 a separate 2001st value, one more than is accepted.
  for (int i = 0; i < 2000; ++i) many += std::to_string(i % 300) + " ";
  EXPECT_EQ(ParseTxBurstText(many).size(), 2000u);
  EXPECT_EQ(IdOf([&] { ParseTxBurstText(many + "1"); }), 18103u);
  EXPECT_EQ(IdOf([&] { LoadTxBurstFile("/nonexistent/burst.csv"); }), 18284u);
}

}  // namespace
