// The sound-speed reference captured from the simulated instrument over the serial line,
// averaged and downloaded as file 13.
#include "tools/rx_reference_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/byte_codec.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"

namespace {

[[maybe_unused]] testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("tools-rx-reference"));

TEST(RxReferenceCapture, CapturedAveragedAndDownloaded) {
  ConnectedInstrument instrument(58);
  sim::A2dCapture capture;
  capture.samples = 1000;
  capture.amplitude = 1500;
  // The capture is set up before connecting, so the instrument has it from the start of the
  // session.
  instrument.Instrument().SetA2dCapture(capture);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());

  RxReferenceCapture work(instrument.Data());
  work.LoadStoredReference();
  ASSERT_TRUE(work.Average().Record());  // the simulator's stored reference is shown
  // The loaded reference is dropped, so the count and the average come from the three captures
  // alone.
  work.Average().Clear();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(work.Capture()) << i;
  EXPECT_EQ(work.Average().CaptureCount(), 3);
  // Taken before the download, so that the stored record is compared with what was meant to be
  // sent.
  const std::vector<std::int16_t> average = RxReferenceSamples(work.Average().Record().get());
  ASSERT_EQ(average.size(), 1000u);
  ASSERT_TRUE(work.Download());

  const auto stored = instrument.Instrument().File(kRxReferenceFileId);
  ASSERT_TRUE(stored);
  // The stored block is the payload with 8 bytes ahead of it and 2 behind.
  ASSERT_EQ(stored->size(), 2010u + 10);
  const std::span<const std::uint8_t> payload(stored->data() + 8, 2010);
  EXPECT_EQ(platform::ReadLe16(payload, 6), 1000);
  // A stride of 97 checks 11 samples spread over the whole length.
  for (std::size_t i = 0; i < 1000; i += 97)
    EXPECT_EQ(static_cast<std::int16_t>(platform::ReadLe16(payload, 8 + 2 * i)), average[i]) << i;
  // The burst is there, its mean removed.
  std::int64_t sum = 0;
  int peak = 0;
  for (std::int16_t s : average) {
    sum += s;
    peak = std::max(peak, std::abs(int{s}));
  }
  // Each capture loses only its integer mean, so a remainder of less than one count can stay in
  // the average.
  EXPECT_LT(std::abs(sum / 1000), 2);
  EXPECT_GT(peak, 500);
}

// The captures carry noise of their own, so an average of several lies closer to the next
// average than one capture to the next.
TEST(RxReferenceCapture, AveragesOfCapturesConvergeThroughTheirNoise) {
  ConnectedInstrument instrument(199);
  sim::A2dCapture capture;
  capture.amplitude = 1500;
  instrument.Instrument().SetA2dCapture(capture);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  RxReferenceCapture work(instrument.Data());
  // Clearing first makes each call an independent average. The lambda returns a value, so it has
  // to use EXPECT: the ASSERT macros return without one.
  auto average = [&](int captures) {
    work.Average().Clear();
    for (int i = 0; i < captures; ++i) EXPECT_TRUE(work.Capture()) << i;
    return RxReferenceSamples(work.Average().Record().get());
  };
  // Root mean square difference of two sample lists. Lists of different length fail the test but
  // are compared only as far as both reach, and two empty lists divide by 1, not 0.
  auto rms = [](const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(a.size(), 1)));
  };
  // Both averages contain the same burst, so it cancels in the difference and only noise remains.
  const double single = rms(average(1), average(1));
  const double ofEight = rms(average(8), average(8));
  // Without this check, captures free of noise would leave the next comparison with nothing to
  // measure.
  EXPECT_GT(single, 2.0) << "each capture has noise of its own";
  // Averaging eight captures should cut independent noise by the root of 8, about 2.8. Asking for
  // 1.8 leaves room for chance and for rounding to whole counts.
  EXPECT_LT(ofEight, single / 1.8);
}

}  // namespace
