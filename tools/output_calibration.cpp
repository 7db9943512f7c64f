/*
 * Turns averaged readings into calibration points and packs range indexes and test values into
 * instrument words. Readings collect in a SampleAverager, whose means feed the AuxCalibrationFrom
 * functions; the resulting minimum and maximum are then what AuxReading and AuxCheckReading scale
 * counts by. Apart from the averager, the functions keep no state, and the only ones that write to
 * a caller's buffer are the two for the frequency test, which belong together as begin and end.
 */
#include "tools/output_calibration.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_codec.h"

void SampleAverager::Add(std::int32_t sample) {
  // Once 16 readings are held, the oldest is overwritten: the 17th has count_ 16 and lands in slot
  // 0.
  slots_[count_ % kSlots] = sample;
  ++count_;
}

double SampleAverager::Mean() const {
  const std::size_t held = Held();
  if (held == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < held; ++i) sum += slots_[i];
  // Adding held / 2 before dividing lifts the average by 0.5. Readings 10, 11 and 11 give (1.5 +
  // 32) / 3 = 11.17, which truncates to 11, the rounded value of 10.67.
  return (static_cast<double>(held) / 2.0 + sum) / static_cast<double>(held);
}

double SampleAverager::StandardError() const {
  const std::size_t held = Held();
  if (held < 2) return 0;
  double sum = 0;
  double squares = 0;
  for (std::size_t i = 0; i < held; ++i) {
    sum += slots_[i];
    squares += static_cast<double>(slots_[i]) * slots_[i];
  }
  const double n = static_cast<double>(held);
  // Sample variance with n - 1, hence the early return below two readings. For 10 and 12: (2 * 244
  // - 22 * 22) / 2 = 2, a standard error of 1.
  const double variance = (n * squares - sum * sum) / (n * (n - 1));
  // Rounding can push the variance of nearly equal readings slightly below zero, where sqrt would
  // give NaN.
  return variance > 0 ? std::sqrt(variance) / std::sqrt(n) : 0;
}

const OutputRange& OutputRangeRow(int rangeIndex, CalibratedOutput output) {
  if (output == CalibratedOutput::kDac) return kOutputRangeTable[4];
  return kOutputRangeTable[rangeIndex >= 0 && rangeIndex <= 3 ? static_cast<std::size_t>(rangeIndex)
                                                              : 0];
}

// The result can be 0 to 31; OutputRangeRow deals with values above 3. Word 0x46 gives 3, as the
// mask drops bit 6.
int RangeIndexOfModeWord(std::uint16_t word) { return (word >> 1) & 0x1F; }

std::uint16_t ModeWordWithRange(std::uint16_t word, int rangeIndex, CalibratedOutput output) {
  // Bit 0 and bits 9 to 15 survive both masks. Word 0x0001 with index 3 for the DAC becomes
  // 0x0007, then 0x0047.
  auto w = static_cast<std::uint16_t>((word & 0xFFC1) | ((rangeIndex & 0x1F) << 1));
  w = static_cast<std::uint16_t>(w & 0xFE3F);
  if (output == CalibratedOutput::kDac) w = static_cast<std::uint16_t>(w | 0x40);
  return w;
}

OutputEnds StartingOutputEnds(OutputEnds stored, int inputSource) {
  // The maximum alone decides; a stored minimum is returned unchecked, and both ends are replaced
  // together.
  if (stored.maximum >= 1500 && stored.maximum < 4095) return stored;
  return inputSource == 0 ? OutputEnds{100, 4000} : OutputEnds{427, 3371};
}

int OutputRawForPosition(int position, const OutputRange& row, OutputEnds ends) {
  if (row.high == row.low) return ends.minimum;
  // Multiplying in floating point before dividing keeps the fraction until the final truncation.
  // Position 12 of 4 to 20 with ends 427 and 3371 gives 8 * 2944 / 16 + 427 = 1899.
  return static_cast<int>(std::trunc(static_cast<double>(position - row.low) *
                                         (ends.maximum - ends.minimum) / (row.high - row.low) +
                                     ends.minimum));
}

double AuxReading(int counts, std::int16_t auxMin, std::int16_t auxMax) {
  const int span = auxMax - auxMin;
  if (span <= 10) return -1.0;
  return static_cast<double>(counts - auxMin) * 10.0 / span;
}

namespace {
std::int16_t ZeroClamp(std::int16_t minimum) { return minimum < 0 ? std::int16_t{0} : minimum; }
std::int16_t ToWord(double v) {
  // Clamped first because converting an out-of-range double to a 16-bit integer is undefined.
  return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
}
}  // namespace

std::optional<AuxCalibration> AuxCalibrationFromOutput(double lowMean, double highMean,
                                                       CalibratedOutput output) {
  const int a = static_cast<int>(std::trunc(lowMean));
  const int b = static_cast<int>(std::trunc(highMean));
  if (b - a <= 1000) return std::nullopt;
  int minimum = a;
  // From 1 V to 10 V is nine volts, so one volt is (b - a) / 9. Means 300 and 3900 give a minimum
  // of -100, and a zero clamp of 0.
  if (output == CalibratedOutput::kDac) minimum = a - (b - a) / 9;
  const auto min16 = ToWord(minimum);
  return AuxCalibration{min16, ToWord(b), ZeroClamp(min16)};
}

std::optional<AuxCalibration> AuxCalibrationFromPoints(double lowMean, double highMean,
                                                       int inputSource) {
  // Written as a negated comparison so that a NaN mean is refused too.
  if (!(highMean - lowMean > 1000.0)) return std::nullopt;
  AuxCalibration result{};
  if (inputSource == 1) {
    result.minimum = ToWord(std::trunc(lowMean));
    result.maximum = ToWord(std::trunc(highMean));
  } else {
    // The points lie 8 V apart and the lower one 2 V above zero: 819 and 4095 give 819 - 2 * 3276
    // / 8 = 0.
    const double zero = lowMean - 2.0 * (highMean - lowMean) / 8.0;
    result.minimum = ToWord(std::round(zero));
    result.maximum = ToWord(std::min(std::trunc(highMean + 0.5), 4095.0));
  }
  result.zeroClamp = ZeroClamp(result.minimum);
  return result;
}

std::optional<double> AuxCheckReading(int counts, std::int16_t auxMin, std::int16_t auxMax,
                                      int inputSource) {
  const int span = auxMax - auxMin;
  if (span < 100) return std::nullopt;
  // Zero counts read as 0 for either source, without the 4 mA offset, but only after the span has
  // passed its check.
  if (counts == 0) return 0.0;
  if (inputSource == 1) return static_cast<double>(counts - auxMin) * 16.0 / span + 4.0;
  return static_cast<double>(counts - auxMin) * 10.0 / span;
}

int FirstGenRangeIndex(std::uint16_t word) {
  const int index = (word >> 2) & 0x3F;
  return index <= 3 ? index : 0;
}

std::uint16_t FirstGenModeWord(std::uint16_t word, int rangeIndex) {
  // Bits 0, 1 and 8 to 15 are kept, so a running output test stays set. Word 0x0101 with index 2
  // becomes 0x0109.
  return static_cast<std::uint16_t>((word & 0xFF03) | ((rangeIndex & 0x3F) << 2));
}

OutputEnds FirstGenStartingEnds(OutputEnds stored) {
  // Accepts 1000 either side of kFirstGenMaximumBase, both limits included.
  if (stored.maximum < 4096 || stored.maximum > 6096) return {100, 5096};
  return stored;
}

int FirstGenTestValue(int position, int rangeIndex) {
  const OutputRange& row = kFirstGenRangeTable[static_cast<std::size_t>(
      rangeIndex >= 0 && rangeIndex <= 3 ? rangeIndex : 0)];
  // Integer arithmetic, so the product must come first: position 12 of 4 to 20 gives 8 * 4095 / 16
  // = 2047.
  return (position - row.low) * 4095 / (row.high - row.low);
}

std::optional<FrequencyOutTiming> FrequencyOutTimingFor(int frequencyKHz) {
  if (frequencyKHz <= 0) return std::nullopt;
  // 38 kHz gives 657 counts, with a high time of 328. The longest period, at 1 kHz, is 25000 and
  // fits the 16-bit field.
  const long long period = 25000000LL / (static_cast<long long>(frequencyKHz) * 1000);
  if (period <= 0) return std::nullopt;
  return FrequencyOutTiming{static_cast<std::uint16_t>(period),
                            static_cast<std::uint16_t>(period / 2)};
}

bool ApplyFrequencyOutTest(std::span<std::uint8_t> auxSystem, int frequencyKHz) {
  const std::optional<FrequencyOutTiming> timing = FrequencyOutTimingFor(frequencyKHz);
  // Both checks come before the first write, so a false return leaves the buffer as it was.
  if (!timing || auxSystem.size() < kAuxSystemBytes) return false;
  const std::uint16_t mode = platform::ReadLe16(auxSystem, kFirstGenOutputOffset);
  platform::WriteLe16(auxSystem, kFirstGenOutputOffset,
                      static_cast<std::uint16_t>(mode | sys_aux_config_v1::kOutputTestBit));
  platform::WriteLe16(auxSystem, sys_aux_config_v1::kOutputMinimum, 0);
  platform::WriteLe16(auxSystem, sys_aux_config_v1::kOutputMaximum, timing->period);
  platform::WriteLe16(auxSystem, sys_aux_config_v1::kOutputTestValue, timing->highTime);
  return true;
}

void EndFrequencyOutTest(std::span<std::uint8_t> auxSystem,
                         std::span<const std::uint8_t> original) {
  if (auxSystem.size() < kAuxSystemBytes) return;
  const std::uint16_t mode = platform::ReadLe16(auxSystem, kFirstGenOutputOffset);
  // Only the test bit changes here, whatever the size of original; the mode word is not copied
  // back, so its other bits keep their present values.
  platform::WriteLe16(auxSystem, kFirstGenOutputOffset,
                      static_cast<std::uint16_t>(mode & ~sys_aux_config_v1::kOutputTestBit));
  if (original.size() < kAuxSystemBytes) return;
  for (const std::size_t offset :
       {sys_aux_config_v1::kOutputMinimum, sys_aux_config_v1::kOutputMaximum,
        sys_aux_config_v1::kOutputTestValue})
    platform::WriteLe16(auxSystem, offset, platform::ReadLe16(original, offset));
}
