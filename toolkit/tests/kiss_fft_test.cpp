/*
 * Checks a real-valued Fourier transform through the path its data takes: SetTimeData fills the
 * time buffer, a forward Transform turns it into a spectrum that Magnitude and GetMagnitudes read,
 * and an inverse Transform brings it back for TimeData and GetTimeSamples. The readers reflect the
 * last transform, so the order of calls matters. The integer outputs are checked unscaled with a
 * full scale of 0, scaled to their peak otherwise, and saturated where they would overflow.
 */
#include "toolkit/zm_kiss_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kN = 4096;
// The spectrum of real input repeats itself mirrored, so only bins 0 to n/2 are kept: 2049 for
// 4096 samples.
constexpr int kBins = kN / 2 + 1;
constexpr int kFullScale = 20000;

// The wave completes a whole number of periods in kN samples, so its energy falls into a single
// bin. Bin 0 gives a constant, bin kN / 2 alternating signs.
std::vector<float> Cosine(double amplitude, int bin) {
  std::vector<float> wave(kN);
  for (int i = 0; i < kN; ++i)
    wave[i] = static_cast<float>(amplitude * std::cos(2 * std::numbers::pi * bin * i / kN));
  return wave;
}

TEST(ZmKissFftTest, TimeDataIsCutOrPaddedToTheSize) {
  CZmKissFft fft(8);
  const short many[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(fft.SetTimeData(many, 10), 8);
  EXPECT_EQ(std::vector<float>(fft.TimeData().begin(), fft.TimeData().end()),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  const float few[3] = {-1.5f, 2.5f, 3};
  // The five places after the new values must become 0 and not keep 4 to 8 from the call before.
  fft.SetTimeData(few, 3);
  EXPECT_EQ(std::vector<float>(fft.TimeData().begin(), fft.TimeData().end()),
            (std::vector<float>{-1.5f, 2.5f, 3, 0, 0, 0, 0, 0}));
  fft.SetTimeData(many, -4);
  fft.SetTimeData(static_cast<const short*>(nullptr), 5);
  EXPECT_TRUE(
      std::all_of(fft.TimeData().begin(), fft.TimeData().end(), [](float v) { return v == 0; }));
}

TEST(ZmKissFftTest, SizeMustBeEvenAndPositive) {
  for (int n : {0, -2, 7}) EXPECT_THROW(CZmKissFft{n}, std::invalid_argument) << n;
}

struct ToneCase {
  int bin;
  double amplitude;
  double magnitude;  // what the bin must hold
};

TEST(ZmKissFftTest, ToneLandsInItsBinWithTheExpectedMagnitude) {
  // A tone shares its energy with its mirror bin, so its own holds amplitude * n / 2; bins 0 and n
  // / 2 have no mirror and hold amplitude * n. Both are divided by the root of the bin count: 1000
  // * 2048 / 45.27 is about 45244.
  const double norm = std::sqrt(static_cast<double>(kBins));
  const ToneCase cases[] = {
      {10, 1000, 1000.0 * kN / 2 / norm},
      {1000, 20000, 20000.0 * kN / 2 / norm},
      {0, 300, 300.0 * kN / norm},     // constant: all in bin 0
      {kN / 2, 50, 50.0 * kN / norm},  // alternating: all in the last bin
  };
  CZmKissFft fft(kN, 1e6);
  std::vector<std::int32_t> magnitudes(kBins);
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.bin);
    std::vector<float> wave = Cosine(c.amplitude, c.bin);
    fft.SetTimeData(wave.data(), kN);
    fft.Transform(FftDirection::kForward);
    EXPECT_NEAR(fft.Magnitude(c.bin), c.magnitude, c.magnitude * 1e-4);

    fft.GetMagnitudes(magnitudes, 0);
    // Full scale 0 means no scaling: the magnitude is only cut to an integer.
    EXPECT_EQ(magnitudes[c.bin], static_cast<std::int32_t>(fft.Magnitude(c.bin)));
    fft.GetMagnitudes(magnitudes, kFullScale);
    EXPECT_NEAR(magnitudes[c.bin], kFullScale, 1);
    auto loudest = std::max_element(magnitudes.begin(), magnitudes.end());
    EXPECT_EQ(loudest - magnitudes.begin(), c.bin);
    for (int i = 0; i < kBins; ++i) {
      if (i == c.bin) continue;
      ASSERT_LE(magnitudes[i], 2) << "leak into bin " << i;
    }
  }
}

TEST(ZmKissFftTest, SilenceGivesZeroMagnitudesAndOutsideBinsAreZero) {
  CZmKissFft fft(kN);
  fft.Transform(FftDirection::kForward);
  // Five entries more than there are bins, preset to -1, so the test sees that those are written
  // as 0 too.
  std::vector<std::int32_t> magnitudes(kBins + 5, -1);
  // With silence the peak is 0, so scaling to a full scale must not divide by it.
  for (int fullScale : {0, kFullScale}) {
    fft.GetMagnitudes(magnitudes, fullScale);
    EXPECT_TRUE(std::all_of(magnitudes.begin(), magnitudes.end(), [](int v) { return v == 0; }));
  }
  EXPECT_EQ(fft.Magnitude(kBins), 0.0);
}

TEST(ZmKissFftTest, InverseOfTheSpectrumGivesTheWaveformAtFullScale) {
  CZmKissFft fft(kN);
  std::vector<float> wave = Cosine(1234, 37);
  fft.SetTimeData(wave.data(), kN);
  fft.Transform(FftDirection::kForward);
  fft.Transform(FftDirection::kInverse);
  // Forward and inverse together multiply by n, so the first sample returns as 1234 * 4096.
  EXPECT_NEAR(fft.TimeData()[0], 1234.0 * kN, 1234.0 * kN * 1e-4) << "not normalised";

  std::vector<std::int16_t> samples(kN);
  fft.GetTimeSamples(samples, kFullScale);
  EXPECT_NEAR(*std::max_element(samples.begin(), samples.end()), kFullScale, 1);
  for (int i = 0; i < kN; i += 97) ASSERT_NEAR(samples[i], wave[i] * kFullScale / 1234.0, 2) << i;
}

// The lowest and highest values are those expected among the first four output samples, each
// within 1.
struct OverflowCase {
  const char* name;
  std::vector<float> wave;
  int fullScale;
  std::int16_t lowest;
  std::int16_t highest;
};

TEST(ZmKissFftTest, TimeSamplesNeverOverflowSixteenBits) {
  const OverflowCase cases[] = {
      // A deeper negative peak sets the scale, so it lands on -full scale, not below -32768.
      {"negative peak larger", {-30000, 1000, 0, 0}, kFullScale, -kFullScale, 666},
      {"all negative", {-5, -10, -2, -1}, kFullScale, -kFullScale, -2000},
      // Unscaled after the inverse transform: n times the input saturates.
      {"full scale 0", {30000, -30000, 100, 0}, 0, -32768, 32767},
      {"full scale beyond the type", {1, -1, 0, 0}, 100000, -32768, 32767},
  };
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    CZmKissFft fft(kN);
    // The rest of the 4096 samples is padded with 0. In the first case the peak of 30000 sets the
    // scale, so 1000 becomes 1000 * 20000 / 30000, about 666.
    fft.SetTimeData(c.wave.data(), static_cast<int>(c.wave.size()));
    fft.Transform(FftDirection::kForward);
    fft.Transform(FftDirection::kInverse);
    std::vector<std::int16_t> samples(4);
    fft.GetTimeSamples(samples, c.fullScale);
    EXPECT_NEAR(*std::min_element(samples.begin(), samples.end()), c.lowest, 1);
    EXPECT_NEAR(*std::max_element(samples.begin(), samples.end()), c.highest, 1);
  }
}

TEST(ZmKissFftTest, HugeMagnitudesSaturate) {
  CZmKissFft fft(8);
  // A single impulse spreads evenly over the bins: 1e15 divided by the root of 5 is far beyond 32
  // bits, so the unscaled result stops at the maximum.
  const float loud[8] = {1e15f, 0, 0, 0, 0, 0, 0, 0};
  fft.SetTimeData(loud, 8);
  fft.Transform(FftDirection::kForward);
  std::vector<std::int32_t> magnitudes(5);
  fft.GetMagnitudes(magnitudes, 0);
  EXPECT_EQ(magnitudes[0], std::numeric_limits<std::int32_t>::max());
  fft.GetMagnitudes(magnitudes, kFullScale);
  EXPECT_NEAR(magnitudes[0], kFullScale, 1);
}

}  // namespace
