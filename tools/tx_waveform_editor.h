// What the transmit waveform editor edits, without its windows: the coarse and the fine
// burst, each with its parameter block, the samples synthesised from the block and the
// samples imported from a file; the record (file 12) they come from and go to; the values
// typed into its fields; and the download of a record into the instrument.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "comm/flash_file_record.h"
#include "tools/tx_waveform.h"

class CTargetDataMgr;

struct TxBurst {
  TxWaveformParams params;
  std::vector<std::int16_t> created;
  std::vector<std::int16_t> imported;

  // The samples the record carries: the created ones for source 0, the imported ones for
  // source 1, none for any other source.
  const std::vector<std::int16_t>& Current() const;
  std::vector<std::int16_t>* CurrentList();
  // The created samples anew from the block, at the record's sample rate.
  void Synthesize() { SynthesizeTxWaveform(params, kTxSampleRateKHz, created); }
};

enum TxBurstIndex : int { kCoarseBurst = 0, kFineBurst = 1 };

class TxWaveformEditor {
 public:
  TxBurst& Burst(TxBurstIndex which) { return bursts_[which]; }
  const TxBurst& Burst(TxBurstIndex which) const { return bursts_[which]; }

  // Both blocks zero; the sample lists stay.
  void ResetBlocks();
  // Takes the blocks and samples of a record that carries a waveform: false, and nothing
  // changed, for none, one that fails its check, one whose counts are both 0 or one
  // shorter than its counts say. A record of another tag resets both blocks and loads no samples.
  // The samples go to the list each block's source names.
  bool Apply(const FlashFileRecord* record);
  // The record of the two bursts' current samples; IdException 18278 "Unable to create
  // transmit Waveform file" when they are too long for one record.
  FlashFileRecordPtr Build() const;

 private:
  std::array<TxBurst, 2> bursts_;
};

// The numeric fields of a parameter block an operator types.
enum class TxField { kFrequency, kDuration, kModulationParam, kEnvelope1, kEnvelope2, kEnvelope3 };

// Stores a typed value into its field: brought into the field's range of the editor
// (which the field's width always holds) and converted to the width; a value that is not a
// finite number, or the one the field holds, leaves the field. The modulation parameter is
// stored only for the modulation kinds 1 to 5.
void StoreTypedTxValue(TxWaveformParams& params, TxField field, double value);
float TxFieldValue(const TxWaveformParams& params, TxField field);
// The range of a field in the editor.
TxParamRange TxFieldRange(TxField field);

// Coil 15 on, then the record downloaded as file 12, also when the program's copy equals
// it (that copy may be one a failed download left). False for a record that fails its
// check (nothing is sent), when the instrument does not take the coil, and for a download
// it did not take (the transfer has told the operator).
bool DownloadTxWaveform(CTargetDataMgr& data, const FlashFileRecordPtr& record);
