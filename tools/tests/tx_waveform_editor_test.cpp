/*
 * Checks the transmit waveform editor, from file record to editor and back, and the download of
 * the result. Applying a record fills a parameter block for the coarse and the fine burst and puts
 * the samples into the created or the imported list, as the block's source says; building reads
 * the list that the source selects. Typed values are limited before they are stored. The last
 * tests cover the display trace made from the stored files and a download to the simulated
 * instrument.
 */
#include "tools/tx_waveform_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/byte_codec.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"

namespace {

[[maybe_unused]] testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("tx-waveform-editor-test"));

// A view into the record itself, valid only while the record lives. Writing through it leaves the
// record's seal out of date until SealFileRecord is called.
std::span<std::uint8_t> Payload(const FlashFileRecordPtr& record) {
  return {FileRecordPayload(record.get()), FileRecordPayloadBytes(record.get())};
}

// A record whose payload was changed after it was built, sealed again.
FlashFileRecordPtr Edited(const FlashFileRecordPtr& record,
                          const std::function<void(std::span<std::uint8_t>)>& edit) {
  // Works on a copy, since one good record serves as the base of several variants.
  FlashFileRecordPtr copy = CopyFileRecord(record.get());
  edit(Payload(copy));
  SealFileRecord(copy.get());
  return copy;
}

// An editor holding marker samples in every list and a coarse block of its own.
TxWaveformEditor Marked() {
  // The lists get 2 and 3 samples, so a size alone tells whether a list was touched. The frequency
  // of 2222 does the same for the coarse block.
  TxWaveformEditor editor;
  for (TxBurstIndex i : {kCoarseBurst, kFineBurst}) {
    editor.Burst(i).created = {7, 7};
    editor.Burst(i).imported = {9, 9, 9};
  }
  editor.Burst(kCoarseBurst).params = DefaultFineParams(2222);
  return editor;
}

TEST(TxWaveformEditor, RecordsWithoutAWaveformChangeNothingAndOtherTagsResetTheBlocks) {
  const FlashFileRecordPtr good = CreateDefaultTxWaveformRecord(1000);
  // Offsets 64 and 66 hold the coarse and fine sample counts. With both at zero the record is
  // sealed correctly but has no waveform.
  const FlashFileRecordPtr noCounts = Edited(good, [](std::span<std::uint8_t> p) {
    platform::WriteLe16(p, 64, 0);
    platform::WriteLe16(p, 66, 0);
  });
  // Counts that promise more samples than the record holds: never read past it.
  const FlashFileRecordPtr shortOfCounts =
      Edited(good, [](std::span<std::uint8_t> p) { platform::WriteLe16(p, 66, 5000); });
  // A byte changed without sealing again, so the contents no longer match the seal.
  FlashFileRecordPtr unsealed = CopyFileRecord(good.get());
  Payload(unsealed)[70] ^= 0xFF;
  for (const FlashFileRecordPtr& record :
       {FlashFileRecordPtr(), noCounts, shortOfCounts, unsealed}) {
    TxWaveformEditor editor = Marked();
    EXPECT_FALSE(editor.Apply(record.get()));
    EXPECT_EQ(editor.Burst(kCoarseBurst).params.frequencyKHz, 2222);
    EXPECT_EQ(editor.Burst(kFineBurst).created.size(), 2u);
  }

  // The record is valid apart from its tag. It is accepted, but its parameters are not used: the
  // blocks go to zero and the sample lists stay.
  const FlashFileRecordPtr otherTag =
      Edited(good, [](std::span<std::uint8_t> p) { platform::WriteLe16(p, 0, 0x1234); });
  TxWaveformEditor editor = Marked();
  EXPECT_TRUE(editor.Apply(otherTag.get()));
  EXPECT_EQ(editor.Burst(kCoarseBurst).params.frequencyKHz, 0);
  EXPECT_EQ(editor.Burst(kCoarseBurst).params.durationUs, 0);
  EXPECT_EQ(editor.Burst(kCoarseBurst).created, (std::vector<std::int16_t>{7, 7}));  // no samples
}

TEST(TxWaveformEditor, SamplesGoToTheListOfTheirSourceAndBuildBackTheSameRecord) {
  TxWaveformSet set;
  set.coarse = DefaultCoarseParams(1000);
  set.fine = DefaultFineParams(1000);
  // Source 1 sends the fine samples to the imported list, while the coarse block keeps its default
  // and fills the created one.
  set.fine.source = 1;
  set.coarseSamples = {127, 200, 54};
  set.fineSamples = {-5, 5, -5, 5};
  const FlashFileRecordPtr record = BuildTxWaveformRecord(set);

  TxWaveformEditor editor = Marked();
  ASSERT_TRUE(editor.Apply(record.get()));
  EXPECT_EQ(editor.Burst(kCoarseBurst).created, set.coarseSamples);
  // The list not chosen by the source keeps its marker samples.
  EXPECT_EQ(editor.Burst(kCoarseBurst).imported.size(), 3u);
  EXPECT_EQ(editor.Burst(kFineBurst).imported, set.fineSamples);
  EXPECT_EQ(editor.Burst(kFineBurst).created.size(), 2u);
  const FlashFileRecordPtr rebuilt = editor.Build();
  // The whole block is compared byte for byte, so parameters, counts and samples all have to
  // survive the round trip.
  EXPECT_TRUE(std::ranges::equal(FileRecordBlock(rebuilt.get()), FileRecordBlock(record.get())));

  // A source of neither kind carries no samples.
  editor.Burst(kFineBurst).params.source = 2;
  const std::optional<TxWaveformSet> back = ReadTxWaveformRecord(editor.Build().get());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->fineSamples.empty());
  EXPECT_EQ(back->coarseSamples, set.coarseSamples);

  // Two imported bursts of the most an import takes still fit one record.
  for (TxBurstIndex i : {kCoarseBurst, kFineBurst}) {
    editor.Burst(i).params.source = 1;
    // Together 4000 samples, or 8000 bytes, in one record.
    editor.Burst(i).imported.assign(2000, 127);
  }
  EXPECT_TRUE(IsValidFileRecord(editor.Build()));
}

TEST(TxWaveformEditor, TypedValuesAreHeldToTheFieldsRanges) {
  // The cases pin the limits: frequency 500 to 2500, duration 2 to 40 in whole microseconds,
  // modulation up to 50 and the first envelope value up to 1. A typed duration is cut, not
  // rounded: 12.7 becomes 12.
  struct Case {
    TxField field;
    double typed;
    float stored;
  };
  const Case cases[] = {
      {TxField::kFrequency, 1500, 1500},   {TxField::kFrequency, 70000, 2500},
      {TxField::kFrequency, -3, 500},      {TxField::kDuration, 300, 40},
      {TxField::kDuration, 1, 2},          {TxField::kDuration, 12.7, 12},
      {TxField::kModulationParam, 80, 50}, {TxField::kModulationParam, 12.5, 12.5f},
      {TxField::kEnvelope1, 0.55, 0.55f},  {TxField::kEnvelope1, 7, 1},
      {TxField::kEnvelope2, 0.5, 1},       {TxField::kEnvelope3, -1, 0},
  };
  for (const Case& c : cases) {
    TxWaveformParams p = DefaultCoarseParams(1000);
    StoreTypedTxValue(p, c.field, c.typed);
    EXPECT_FLOAT_EQ(TxFieldValue(p, c.field), c.stored)
        << static_cast<int>(c.field) << " " << c.typed;
    const float before = TxFieldValue(p, c.field);
    // Neither value can be limited sensibly, so the field keeps what it had; infinity does not
    // become the upper limit.
    StoreTypedTxValue(p, c.field, std::numeric_limits<double>::quiet_NaN());
    StoreTypedTxValue(p, c.field, std::numeric_limits<double>::infinity());
    EXPECT_FLOAT_EQ(TxFieldValue(p, c.field), before);
  }
  // A value read back as the field holds it stays, in range or not (a record's unused
  // envelope parameter of 0 is not changed by being shown).
  TxWaveformParams shown = DefaultCoarseParams(1000);
  StoreTypedTxValue(shown, TxField::kEnvelope2, 0);
  EXPECT_EQ(shown.envelopeParams[1], 0.0f);
  // Without modulation the parameter is not the block's to keep.
  TxWaveformParams plain = DefaultFineParams(1000);
  StoreTypedTxValue(plain, TxField::kModulationParam, 20);
  EXPECT_EQ(plain.modulationParam, 0.0f);
}

class TxWaveformDisplay : public testing::Test {
 protected:
  // Writes a system parameter file that is zero except for the capture length at offset 2.
  void SetLength(std::uint16_t length) {
    std::array<std::uint8_t, kSysParamFile.bytes> sysParam{};
    platform::WriteLe16(sysParam, 2, length);
    ASSERT_TRUE(files_->WriteFile(kSysParamFile, sysParam.data(), Persistence::kPermanent));
  }
  void SetBurst(std::vector<std::int16_t> samples) {
    TxWaveformSet set;
    set.coarse = DefaultCoarseParams(1000);
    set.coarseSamples = std::move(samples);
    // One fine sample keeps the record valid as a waveform when the coarse list is empty, because
    // a record with both counts at zero is not accepted.
    set.fineSamples = {1};
    files_->SetRecord(kTxWaveformFileId, BuildTxWaveformRecord(set));
  }
  QuorinFileMgrPtr files_ = CQuorinFileMgr::CreateBlankFileMgr();
};

TEST_F(TxWaveformDisplay, TheCoarseBurstIsCentredInTheCaptureLength) {
  std::vector<std::int16_t> samples;
  TxWaveformForDisplay(*files_, samples);
  EXPECT_TRUE(samples.empty());  // neither file

  SetBurst({127, 254, 0, 127});
  // With a waveform present but a capture length of zero there is nothing to draw.
  SetLength(0);
  TxWaveformForDisplay(*files_, samples);
  EXPECT_TRUE(samples.empty());

  SetLength(9);
  TxWaveformForDisplay(*files_, samples);
  // Each sample becomes (s - 127) * 12, so 254 gives 1524 and 0 gives -1524. The burst starts at
  // (9 - 4) / 2 = 2, and the odd zero goes behind it.
  EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 0, 0, 1524, -1524, 0, 0, 0, 0}));

  SetLength(2);  // longer than the capture: its start
  TxWaveformForDisplay(*files_, samples);
  EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 1524}));

  // A record without coarse samples shows its block's synthesis.
  SetBurst({});
  SetLength(1000);
  TxWaveformForDisplay(*files_, samples);
  ASSERT_EQ(samples.size(), 1000u);
  EXPECT_GT(std::ranges::count_if(samples, [](std::int16_t s) { return s != 0; }), 100);
  // The synthesized burst is shorter than the capture and centred, so the trace begins with
  // padding.
  EXPECT_EQ(samples.front(), 0);
}

TEST(TxWaveformDownload, TheRecordReachesTheInstrumentAfterItsCoil) {
  ConnectedInstrument instrument(61);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  TxWaveformSet set;
  set.coarse = DefaultCoarseParams(1200);
  set.fine = DefaultFineParams(1200);
  SynthesizeTxWaveform(set.coarse, kTxSampleRateKHz, set.coarseSamples);
  SynthesizeTxWaveform(set.fine, kTxSampleRateKHz, set.fineSamples);
  const FlashFileRecordPtr record = BuildTxWaveformRecord(set);

  // Changed and not sealed again, so the download has to refuse it before it touches the coil.
  FlashFileRecordPtr damaged = CopyFileRecord(record.get());
  Payload(damaged)[80] ^= 1;
  EXPECT_FALSE(DownloadTxWaveform(instrument.Data(), damaged));
  EXPECT_FALSE(instrument.Instrument().Coil(15));  // nothing at all was sent

  EXPECT_TRUE(DownloadTxWaveform(instrument.Data(), record));
  EXPECT_TRUE(instrument.Instrument().Coil(15));
  const auto stored = instrument.Instrument().File(kTxWaveformFileId);
  ASSERT_TRUE(stored);
  // The comparison covers the whole block, including the bytes around the payload.
  EXPECT_TRUE(std::ranges::equal(*stored, FileRecordBlock(record.get())));
  // Sent again although the program's copy equals it: after a failed download that copy
  // is what was meant, not what the instrument holds.
  instrument.Instrument().RemoveFile(kTxWaveformFileId);
  EXPECT_TRUE(DownloadTxWaveform(instrument.Data(), record));
  EXPECT_TRUE(instrument.Instrument().File(kTxWaveformFileId));
}

}  // namespace
