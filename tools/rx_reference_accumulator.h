// The receive reference waveform (instrument file 13): A/D captures with their own mean
// removed, averaged sample by sample.
//
// Payload (version 1, 2 n + 10 bytes): 4 zero bytes, u16 capture word, u16 n, n int16
// samples, 2 zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/instrument_files.h"

constexpr int kRxReferenceFileId = kRxRefWaveformFile.id;
constexpr int kRxReferenceVersion = kRxRefWaveformFile.version;
// A capture must bring more samples than this.
constexpr std::size_t kMinCaptureSamples = 10;
// The most samples a record holds (8192 payload bytes).
constexpr std::size_t kMaxReferenceSamples = (8192 - 10) / 2;

class RxReferenceAccumulator {
 public:
  // Shows a stored reference (or none); the next capture starts the average.
  void SetRecord(FlashFileRecordPtr record);
  const FlashFileRecordPtr& Record() const { return record_; }
  int CaptureCount() const { return captures_; }
  void Clear();

  // Adds one capture: false (nothing changed) for 10 samples or fewer, or for more than a
  // record holds. A capture of another length or capture word starts the average anew.
  bool Add(std::span<const std::int16_t> samples, std::uint32_t captureValue);

  // The record to download: the average, or a 12-byte zero payload without one; sealed.
  FlashFileRecordPtr RecordToDownload() const;

 private:
  FlashFileRecordPtr record_;
  std::vector<std::int64_t> sums_;  // wide: many full-scale captures never wrap
  int captures_ = 0;
};

// The samples of a reference payload, bounded by what it holds; empty when it has none.
std::vector<std::int16_t> RxReferenceSamples(const FlashFileRecord* record);
