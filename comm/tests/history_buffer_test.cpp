#include "comm/history_buffer.h"

#include <algorithm>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

TEST(HistoryBuffer, ScrollsNewValuesInAndCountsThemOnce) {
  HistoryBuffer buffer(4);
  buffer.Append(10, 1, std::vector<float>{1, 2, 3});
  EXPECT_EQ(buffer.NextSequence(), 13);
  buffer.Append(13, 1, std::vector<float>{4, 5});

  const HistDataSnapshot all = buffer.Snapshot(0);
  EXPECT_EQ(all.values, 4);
  EXPECT_EQ(all.fillCount, 4) << "held samples stop at the capacity";
  EXPECT_THAT(all.first, ElementsAre(2, 3, 4, 5));
  EXPECT_THAT(buffer.Snapshot(2).first, ElementsAre(4, 5));
  EXPECT_EQ(buffer.Snapshot(9).values, 4) << "a maximum past the capacity gives the buffer";
  EXPECT_EQ(buffer.NextSequence(), 15);

  // Of a reply longer than the buffer the first values are taken.
  buffer.Append(15, 1, std::vector<float>{6, 7, 8, 9, 10, 11});
  EXPECT_THAT(buffer.Snapshot(0).first, ElementsAre(6, 7, 8, 9));

  buffer.Clear();
  EXPECT_EQ(buffer.NextSequence(), 0);
  EXPECT_EQ(buffer.Snapshot(0).fillCount, 0);
  EXPECT_THAT(buffer.Snapshot(0).first, ElementsAre(0, 0, 0, 0));
}

TEST(HistoryBuffer, KindSevenSplitsTwoChannelsAndCountsBothInTheSequence) {
  HistoryBuffer buffer(3);
  buffer.SetFilterLength(2);
  buffer.Append(0, HistoryBuffer::kKindPairs, std::vector<float>{1, -1, 2, -2, 3});
  const HistDataSnapshot snapshot = buffer.Snapshot(0);
  EXPECT_EQ(snapshot.kind, HistoryBuffer::kKindPairs);
  EXPECT_THAT(snapshot.first, ElementsAre(0, 1, 2)) << "the odd value left over is dropped";
  EXPECT_THAT(snapshot.second, ElementsAre(0, -1, -2)) << "the second channel is not filtered";
  EXPECT_EQ(buffer.NextSequence(), 4);
}

TEST(HistoryBuffer, FilterAveragesTheFilledPartOnly) {
  HistoryBuffer buffer(6);
  buffer.Append(0, 1, std::vector<float>{2, 4, 6, 8});
  EXPECT_THAT(buffer.Snapshot(0).second, ElementsAre(0, 0, 2, 4, 6, 8)) << "no filter: a copy";

  buffer.SetFilterLength(2);
  // The first two held samples keep their values; each later one is the mean of the two
  // ending at it.
  EXPECT_THAT(buffer.Snapshot(0).second, ElementsAre(0, 0, 2, 4, 5, 7));

  buffer.SetFilterLength(4);
  EXPECT_THAT(buffer.Snapshot(0).second, ElementsAre(0, 0, 2, 4, 5, 7))
      << "a window as long as the filled part changes nothing";
}

// Appends filter only the new samples; the older ones carry their means along, and what
// follows a reply of kind 7 is filtered whole again.
TEST(HistoryBuffer, EachAppendLeavesEveryFilledSampleWithTheMeanEndingAtIt) {
  constexpr std::size_t kCapacity = 8;
  constexpr int kLength = 3;
  HistoryBuffer buffer(kCapacity);
  buffer.SetFilterLength(kLength);
  std::vector<float> samples;  // every sample appended, oldest first
  auto append = [&](std::vector<float> values) {
    buffer.Append(0, 1, values);
    // A reply longer than the buffer brings its first `capacity` samples (the sequence
    // number moves on by as many: the rest come again).
    values.resize(std::min(values.size(), kCapacity));
    samples.insert(samples.end(), values.begin(), values.end());
  };
  auto expectMeans = [&](const char* step) {
    const HistDataSnapshot snapshot = buffer.Snapshot(0);
    const std::size_t start = kCapacity - static_cast<std::size_t>(snapshot.fillCount);
    for (std::size_t i = start + kLength; i < kCapacity; ++i) {
      const std::size_t sample = samples.size() - (kCapacity - i);  // index in `samples`
      const float mean = (samples[sample - 2] + samples[sample - 1] + samples[sample]) / kLength;
      EXPECT_FLOAT_EQ(snapshot.second[i], mean) << step << " at " << i;
    }
  };
  append({1, 5, 2, 8});
  expectMeans("first reply");
  append({3, 9});
  expectMeans("buffer not yet full");
  append({4, 4, 7});
  expectMeans("buffer full");
  append({});
  expectMeans("empty reply");
  append({6, 1, 2, 3, 5, 8, 13, 21, 34, 55});
  expectMeans("longer than the buffer");
  buffer.Append(0, HistoryBuffer::kKindPairs, std::vector<float>{10, -10, 20, -20});
  samples.insert(samples.end(), {10, 20});
  append({30, 40});
  expectMeans("after pairs");
}
