/*
 * Checks how receive captures are averaged into a reference record. Each accepted capture has its
 * own integer mean removed and is added to running sums; a record is then built from the sums
 * divided by the number of captures. A capture of another length starts a new average, and one of
 * a refused length leaves the accumulator as it was. The expected samples are computed again here
 * from the raw captures.
 */
#include "tools/rx_reference_accumulator.h"

#include <gtest/gtest.h>

#include "platform/byte_codec.h"

namespace {

// A sawtooth of seven values from -3 to +3 steps around the offset. With n = 1000 the last tooth
// is one sample short, so the mean misses the offset slightly: for 500 and 100 it is 499.7, and
// the integer mean is 499.
std::vector<std::int16_t> Capture(std::size_t n, int offset, int step) {
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<std::int16_t>(offset + step * static_cast<int>(i % 7) - 3 * step);
  return out;
}

TEST(RxReferenceAccumulator, CapturesAverageAfterTheirOwnMeanIsRemoved) {
  RxReferenceAccumulator acc;
  const auto first = Capture(1000, 500, 100);  // mean 500 + small remainder
  const auto second = Capture(1000, -200, 300);
  ASSERT_TRUE(acc.Add(first, 0x12345));
  ASSERT_TRUE(acc.Add(second, 0x12345));
  EXPECT_EQ(acc.CaptureCount(), 2);
  const FlashFileRecordPtr record = acc.RecordToDownload();
  ASSERT_TRUE(IsValidFileRecord(record));
  EXPECT_EQ(record->FileId(), 13);
  // 8 bytes come before the samples, 2000 hold them and 2 follow.
  EXPECT_EQ(FileRecordPayloadBytes(record.get()), 2010u);
  const std::span<const std::uint8_t> payload(FileRecordPayload(record.get()), 2010);
  // The record keeps only the low 16 bits of the capture word.
  EXPECT_EQ(platform::ReadLe16(payload, 4), 0x2345);
  EXPECT_EQ(platform::ReadLe16(payload, 6), 1000);
  // Independent average: (x - mean x + y - mean y) / 2, integer means.
  std::int64_t sx = 0, sy = 0;
  for (std::size_t i = 0; i < 1000; ++i) {
    sx += first[i];
    sy += second[i];
  }
  const auto samples = RxReferenceSamples(record.get());
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(samples[i], ((first[i] - sx / 1000) + (second[i] - sy / 1000)) / 2) << i;
}

TEST(RxReferenceAccumulator, ChangedLengthOrCaptureWordStartsAfresh) {
  RxReferenceAccumulator acc;
  ASSERT_TRUE(acc.Add(Capture(100, 0, 1000), 7));
  ASSERT_TRUE(acc.Add(Capture(100, 0, 1000), 0x10007));  // same low 16 bits: same record
  EXPECT_EQ(acc.CaptureCount(), 2);
  // 80 samples cannot be added to sums of 100, so the two earlier captures are dropped and the
  // average is this capture alone.
  const auto fresh = Capture(80, 0, 10);
  ASSERT_TRUE(acc.Add(fresh, 7));
  EXPECT_EQ(acc.CaptureCount(), 1);
  const auto samples = RxReferenceSamples(acc.Record().get());
  ASSERT_EQ(samples.size(), 80u);
  std::int64_t sum = 0;
  for (auto s : fresh) sum += s;
  for (std::size_t i = 0; i < 80; ++i) EXPECT_EQ(samples[i], fresh[i] - sum / 80);
}

TEST(RxReferenceAccumulator, ManyFullScaleCapturesDoNotWrap) {
  RxReferenceAccumulator acc;
  std::vector<std::int16_t> capture(200);
  // Equal numbers of both signs make the mean 0, so nothing is taken off the full scale values.
  // Fifty of them add up to 1638350, far beyond 16 bits, and must still divide back to 32767.
  for (std::size_t i = 0; i < capture.size(); ++i) capture[i] = i % 2 ? 32767 : -32767;
  for (int k = 0; k < 50; ++k) ASSERT_TRUE(acc.Add(capture, 1));
  const auto samples = RxReferenceSamples(acc.Record().get());
  EXPECT_EQ(samples[0], -32767);
  EXPECT_EQ(samples[1], 32767);
}

TEST(RxReferenceAccumulator, RefusedCapturesChangeNothing) {
  RxReferenceAccumulator acc;
  EXPECT_FALSE(acc.Add(std::vector<std::int16_t>(10, 5), 0));
  EXPECT_FALSE(acc.Add(std::vector<std::int16_t>(kMaxReferenceSamples + 1, 5), 0));
  EXPECT_EQ(acc.Record(), nullptr);
  // The largest allowed length is accepted; one sample more was refused above.
  EXPECT_TRUE(acc.Add(std::vector<std::int16_t>(kMaxReferenceSamples, 5), 0));
  EXPECT_TRUE(IsValidFileRecord(acc.RecordToDownload()));
  acc.Clear();
  // With nothing averaged there is still a valid record to send, with a short payload of 12 bytes.
  const FlashFileRecordPtr empty = acc.RecordToDownload();
  EXPECT_TRUE(IsValidFileRecord(empty));
  EXPECT_EQ(FileRecordPayloadBytes(empty.get()), 12u);
}

}  // namespace
