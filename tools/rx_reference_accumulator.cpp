/*
 * Averages receiver captures into one reference record that can be downloaded. Each Add removes
 * the capture's own mean, adds the rest to running sums and rewrites the record from them, so
 * record_ holds a usable average after every accepted capture. record_, sums_ and captures_ belong
 * together: whatever replaces the record from outside or starts a new average resets the other
 * two.
 */
#include "tools/rx_reference_accumulator.h"

#include <algorithm>

#include "comm/instrument_files.h"
#include "platform/byte_codec.h"

namespace {
constexpr std::size_t kCaptureWordOffset = rx_reference::kCaptureWord;
constexpr std::size_t kCountOffset = rx_reference::kCount;
constexpr std::size_t kSamplesOffset = rx_reference::kSamples;

std::span<std::uint8_t> Payload(FlashFileRecord* record) {
  return {FileRecordPayload(record), FileRecordPayloadBytes(record)};
}
std::span<const std::uint8_t> Payload(const FlashFileRecord* record) {
  return {FileRecordPayload(record), FileRecordPayloadBytes(record)};
}
}  // namespace

std::vector<std::int16_t> RxReferenceSamples(const FlashFileRecord* record) {
  const std::span<const std::uint8_t> payload = Payload(record);
  if (payload.size() < kSamplesOffset || !FileRecordPayload(record)) return {};
  const std::size_t held = (payload.size() - kSamplesOffset) / 2;
  // The stored count is capped by the room in the payload: a count of 500 with space for 200
  // samples yields 200.
  const std::size_t n = std::min<std::size_t>(platform::ReadLe16(payload, kCountOffset), held);
  std::vector<std::int16_t> samples(n);
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = static_cast<std::int16_t>(platform::ReadLe16(payload, kSamplesOffset + 2 * i));
  return samples;
}

void RxReferenceAccumulator::SetRecord(FlashFileRecordPtr record) {
  // Keeps its own copy. With the sums empty, the record supplies only its shape: the first
  // matching Add overwrites its samples instead of averaging them in.
  record_ = IsValidFileRecord(record) ? CopyFileRecord(record.get()) : nullptr;
  sums_.clear();
  captures_ = 0;
}

void RxReferenceAccumulator::Clear() {
  record_.reset();
  sums_.clear();
  captures_ = 0;
}

bool RxReferenceAccumulator::Add(std::span<const std::int16_t> samples,
                                 std::uint32_t captureValue) {
  const std::size_t n = samples.size();
  if (n <= kMinCaptureSamples || n > kMaxReferenceSamples) return false;
  // Only the low 16 bits are stored, so capture values that differ above them count as equal.
  const auto captureWord = static_cast<std::uint16_t>(captureValue & 0xFFFF);
  if (record_) {
    const std::span<const std::uint8_t> payload = Payload(record_.get());
    // Another sample count, capture word or payload size cannot share an average, so the record is
    // dropped and a new one begun.
    if (platform::ReadLe16(payload, kCountOffset) != n ||
        platform::ReadLe16(payload, kCaptureWordOffset) != captureWord ||
        payload.size() != kSamplesOffset + 2 * n + rx_reference::kTrailerBytes)
      record_.reset();
  }
  if (!record_) {
    record_ =
        CreateFileRecord(kRxReferenceFileId, kSamplesOffset + 2 * n + rx_reference::kTrailerBytes,
                         kRxReferenceVersion);
    // A new average starts from nothing: sums of an earlier one would bias it.
    sums_.assign(n, 0);
    captures_ = 0;
  }
  // Takes effect after SetRecord, which leaves a record but no sums; otherwise the size is already
  // n.
  sums_.resize(n, 0);

  std::int64_t total = 0;
  for (std::int16_t s : samples) total += s;
  const std::int64_t mean = total / static_cast<std::int64_t>(n);
  ++captures_;
  const std::span<std::uint8_t> payload = Payload(record_.get());
  for (std::size_t i = 0; i < n; ++i) {
    // Sums stay undivided, so rounding does not build up. Shortened to three samples, 100, 102,
    // 104 and then 110, 110, 116 leave sums -4, -2, 6 and averages -2, -1, 3.
    sums_[i] += samples[i] - mean;
    const std::int64_t average =
        std::clamp<std::int64_t>(sums_[i] / captures_, INT16_MIN, INT16_MAX);
    platform::WriteLe16(payload, kSamplesOffset + 2 * i, static_cast<std::uint16_t>(average));
  }
  platform::WriteLe16(payload, kCaptureWordOffset, captureWord);
  platform::WriteLe16(payload, kCountOffset, static_cast<std::uint16_t>(n));
  // Sealing follows the last payload write; a later change would need a new seal.
  SealFileRecord(record_.get());
  return true;
}

FlashFileRecordPtr RxReferenceAccumulator::RecordToDownload() const {
  // The caller gets a separate copy, so later captures do not alter it. Without an average, an
  // empty record of kEmptyBytes is built instead.
  FlashFileRecordPtr record =
      record_
          ? CopyFileRecord(record_.get())
          : CreateFileRecord(kRxReferenceFileId, rx_reference::kEmptyBytes, kRxReferenceVersion);
  if (record) SealFileRecord(record.get());
  return record;
}
