/*
 * Checks the arithmetic of the output, aux input and frequency calibration on plain numbers and
 * byte vectors, with no instrument connected. Readings are averaged, two averages become an aux
 * minimum and maximum, and those turn a later reading into a value in the units of its source.
 * Inputs that cannot give a usable calibration, such as two points too close together, come back
 * as an empty optional, false or -1. Many results are cut to whole counts, so the expected numbers
 * depend on where the code truncates.
 */
#include "tools/output_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/byte_codec.h"

namespace {

TEST(SampleAverager, MeanDividesByTheReadingsHeldAndKeepsTheLastSixteen) {
  SampleAverager avg;
  EXPECT_EQ(avg.Mean(), 0);
  for (int v : {100, 102}) avg.Add(v);
  EXPECT_DOUBLE_EQ(avg.Mean(), 101.5);  // (1 + 202) / 2: half a count above
  // Sixteen new readings push out 100 and 102; one of them left behind would pull the mean far
  // below 1000. The half count is part of the mean but not of the standard error, which is 0 for
  // equal readings.
  for (int i = 0; i < 16; ++i) avg.Add(1000);
  EXPECT_TRUE(avg.IsFull());
  EXPECT_DOUBLE_EQ(avg.Mean(), 1000.5);
  EXPECT_DOUBLE_EQ(avg.StandardError(), 0);
  avg.Reset();
  // Eight readings of 10 and eight of 0 give a sum of 80 and a sum of squares of 800. The 240 is
  // 16 * 15, so this is the sample deviation divided by the root of 16, about 1.29.
  for (int i = 0; i < 16; ++i) avg.Add(i % 2 ? 10 : 0);
  // sqrt((16 * 800 - 80^2) / 240) / 4
  EXPECT_NEAR(avg.StandardError(), std::sqrt((16.0 * 800 - 6400) / 240) / 4, 1e-12);
}

TEST(OutputCalibration, ModeWordsAndRanges) {
  // The range index sits from bit 1 up, so index 1 gives 0x0002 beside bit 0, and the DAC adds
  // 0x0040. Bits 7 and 8 of the old word are dropped.
  EXPECT_EQ(ModeWordWithRange(0x0183, 1, CalibratedOutput::kPwm), 0x0003);
  EXPECT_EQ(ModeWordWithRange(0x0183, 1, CalibratedOutput::kDac), 0x0043);
  EXPECT_EQ(RangeIndexOfModeWord(0x0003), 1);
  // Comparing addresses shows which row was picked, even if two rows hold equal values. An index
  // past the table falls back to the first row.
  EXPECT_EQ(&OutputRangeRow(RangeIndexOfModeWord(0x3E), CalibratedOutput::kPwm),
            &kOutputRangeTable[0]);  // index 31
  EXPECT_EQ(&OutputRangeRow(2, CalibratedOutput::kDac), &kOutputRangeTable[4]);
  // First generation words keep the index from bit 2 up: 1 becomes 0x0004, and 0x00FC reads as 63,
  // which is outside the table and becomes 0.
  EXPECT_EQ(FirstGenModeWord(0x00FD, 1), 0x0005);
  EXPECT_EQ(FirstGenRangeIndex(0x00FC), 0);  // index 63
}

TEST(OutputCalibration, StartingEndsAndSliderRaw) {
  // For source 2 a stored maximum from 1500 to 4094 is kept together with its minimum. At 4095 or
  // below 1500 both ends are replaced by defaults, which differ by source.
  struct Case {
    std::int16_t max;
    int source;
    std::int16_t wantMin, wantMax;
  } cases[] = {{4095, 2, 427, 3371},
               {1499, 2, 427, 3371},
               {1500, 2, 200, 1500},
               {4094, 2, 200, 4094},
               {4095, 0, 100, 4000}};
  for (const Case& c : cases) {
    const OutputEnds ends = StartingOutputEnds({200, c.max}, c.source);
    EXPECT_EQ(ends.minimum, c.wantMin) << c.max;
    EXPECT_EQ(ends.maximum, c.wantMax) << c.max;
  }
  // Position 12 is the middle of the first range, so the raw value is 427 + 2944 / 2 = 1899.
  EXPECT_EQ(OutputRawForPosition(12, kOutputRangeTable[0], {427, 3371}), 1899);
  EXPECT_EQ(FirstGenTestValue(12, 0), 2047);
  EXPECT_EQ(FirstGenStartingEnds({0, 4095}).maximum, 5096);
  EXPECT_EQ(FirstGenStartingEnds({20, 6096}).maximum, 6096);
}

TEST(OutputCalibration, AuxPointsFromTheOutputWizard) {
  const auto dac = AuxCalibrationFromOutput(500, 4000, CalibratedOutput::kDac);
  ASSERT_TRUE(dac);
  // The DAC's low point is not at zero, so a ninth of the span comes off it: 3500 / 9 is 388 in
  // whole counts, and 500 - 388 = 112.
  EXPECT_EQ(dac->minimum, 112);
  EXPECT_EQ(dac->maximum, 4000);
  const auto pwm = AuxCalibrationFromOutput(500.9, 3000.2, CalibratedOutput::kPwm);
  ASSERT_TRUE(pwm);
  EXPECT_EQ(pwm->minimum, 500);
  EXPECT_EQ(pwm->maximum, 3000);
  // A span of 1000 counts is refused, while the 2500 above is enough.
  EXPECT_FALSE(AuxCalibrationFromOutput(1000, 2000, CalibratedOutput::kPwm));
  EXPECT_DOUBLE_EQ(AuxReading(2047, 0, 4095), 2047 * 10.0 / 4095);
  EXPECT_DOUBLE_EQ(AuxReading(2047, 0, 10), -1.0);
}

TEST(OutputCalibration, AuxPointsFromTheAuxInputWizard) {
  // Source 1 takes both points as read. Source 2 extrapolates: 100 - 3900 / 4 = -875, and since
  // the clamp may not be negative it becomes 0.
  struct Case {
    double a, b;
    int source;
    bool ok;
    std::int16_t min, max, clamp;
  } cases[] = {
      {819.5, 4095.5, 0, true, 1, 4095, 1},
      {655.9, 3276.9, 1, true, 655, 3276, 655},
      {100, 4000, 2, true, -875, 4000, 0},
      {1000, 2000, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto cal = AuxCalibrationFromPoints(c.a, c.b, c.source);
    ASSERT_EQ(cal.has_value(), c.ok) << c.a;
    if (!cal) continue;
    EXPECT_EQ(cal->minimum, c.min) << c.a;
    EXPECT_EQ(cal->maximum, c.max) << c.a;
    EXPECT_EQ(cal->zeroClamp, c.clamp) << c.a;
  }
  // Halfway up the counts is 12 on the 4 to 20 scale of source 1 and 5 on the 0 to 10 scale of
  // source 0.
  EXPECT_NEAR(*AuxCheckReading(2048, 0, 4096, 1), 12.0, 1e-9);
  EXPECT_NEAR(*AuxCheckReading(2048, 0, 4096, 0), 5.0, 1e-9);
  // A reading below the minimum gives 0, not a negative value.
  EXPECT_EQ(*AuxCheckReading(0, 100, 4000, 0), 0.0);
  EXPECT_FALSE(AuxCheckReading(50, 0, 99, 0));
}

TEST(FrequencyOutTest, PeriodsAndRefusals) {
  // The period is 25000 / kHz and the high time half of it, both cut to whole numbers: 3 kHz gives
  // 8333 and 4166. At 25001 the quotient would be 0, so it is refused like zero and negative
  // values.
  struct Case {
    int kHz;
    int period, high;
  } cases[] = {{5, 5000, 2500}, {25, 1000, 500}, {1, 25000, 12500}, {3, 8333, 4166}};
  for (const Case& c : cases) {
    const auto t = FrequencyOutTimingFor(c.kHz);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->period, c.period);
    EXPECT_EQ(t->highTime, c.high);
  }
  for (int bad : {0, -4, 25001}) EXPECT_FALSE(FrequencyOutTimingFor(bad)) << bad;
}

TEST(FrequencyOutTest, EndingRestoresTheOutputCalibration) {
  std::vector<std::uint8_t> original(kAuxSystemBytes, 0);
  platform::WriteLe16(original, 40, 0x0008);
  platform::WriteLe16(original, 42, 111);
  platform::WriteLe16(original, 44, 4999);
  platform::WriteLe16(original, 46, 2047);
  std::vector<std::uint8_t> live = original;
  // A refused frequency must leave the live block untouched, since there would be no test to end.
  EXPECT_FALSE(ApplyFrequencyOutTest(live, 0));
  EXPECT_EQ(live, original);
  ASSERT_TRUE(ApplyFrequencyOutTest(live, 5));
  EXPECT_EQ(platform::ReadLe16(live, 40), 0x0009);
  EXPECT_EQ(platform::ReadLe16(live, 44), 5000);
  // The whole block is compared, so the words at 42 and 46 must come back as well as the mode word
  // and the period.
  EndFrequencyOutTest(live, original);
  EXPECT_EQ(live, original);
}

}  // namespace
