// The arithmetic of the output and aux input calibration: the averager of aux input
// readings, the output range tables, the output mode words of the hardware configuration
// (instrument file 19) and of the first-generation auxiliary system record (file 4), and
// the calibration points derived from the readings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "comm/instrument_files.h"

// Sixteen most recent readings. The mean divides by the readings held (not by 16 while
// fewer arrived) and sits half a count above the plain average, so that truncating it
// rounds.
class SampleAverager {
 public:
  static constexpr std::size_t kSlots = 16;
  void Add(std::int32_t sample);
  void Reset() { *this = SampleAverager{}; }
  std::size_t Held() const { return count_ < kSlots ? count_ : kSlots; }
  bool IsFull() const { return count_ >= kSlots; }
  double Mean() const;
  double StandardError() const;

 private:
  std::array<std::int32_t, kSlots> slots_{};
  std::uint32_t count_ = 0;
};

enum class CalibrationKind { kAuxInput = 0, kPwmOutput = 1, kDacOutput = 2 };
// The output an output calibration drives.
enum class CalibratedOutput { kPwm, kDac };

struct OutputRange {
  int low;
  int high;
  std::string_view unit;
  std::uint32_t promptId;
};

// Rows 0 to 3 the PWM ranges by range index; row 4 the DAC output's whatever the index.
inline constexpr std::array<OutputRange, 5> kOutputRangeTable{{{4, 20, "mA", 18007},
                                                               {1, 5, "V", 18006},
                                                               {0, 5, "V", 18005},
                                                               {0, 10, "V", 18167},
                                                               {1, 10, "V", 18166}}};
// A stored index outside 0 to 3 counts as row 0.
const OutputRange& OutputRangeRow(int rangeIndex, CalibratedOutput output);

// Hardware configuration (file 19, version 2, 46 bytes): the fields the wizards use.
constexpr int kHardwareConfigFileId = kHrdwrCfgFile.id;
constexpr int kHardwareConfigVersion = kHrdwrCfgFile.version;
constexpr std::size_t kHardwareConfigBytes = kHrdwrCfgFile.bytes;
constexpr std::size_t kAuxInMinOffset = hrdwr_cfg::kAuxInMinimum;
constexpr std::size_t kAuxZeroClampOffset = hrdwr_cfg::kAuxZeroClamp;
constexpr std::size_t kAuxInMaxOffset = hrdwr_cfg::kAuxInMaximum;
constexpr std::size_t OutputRecordOffset(CalibratedOutput output) {
  return output == CalibratedOutput::kDac ? hrdwr_cfg::kDacOutput : hrdwr_cfg::kPwmOutput;
}

// The firmware from which the DAC output can be calibrated (2008.1122).
constexpr std::uint32_t kDacCalibrationFirmware = (2008u << 16) | 1122u;

int RangeIndexOfModeWord(std::uint16_t word);
// The range index in bits 1 to 5; bits 6 to 8 cleared, then bit 6 set for the DAC.
std::uint16_t ModeWordWithRange(std::uint16_t word, int rangeIndex, CalibratedOutput output);

struct OutputEnds {
  std::int16_t minimum;
  std::int16_t maximum;
};
// The ends page 2 starts from: a stored maximum below 1500 or at 4095 and above is
// replaced by 427 .. 3371 (100 .. 4000 for an external voltage source).
OutputEnds StartingOutputEnds(OutputEnds stored, int inputSource);
// The raw output for slider position p of the range.
int OutputRawForPosition(int position, const OutputRange& row, OutputEnds ends);
// The aux input in the range's units, or -1 for a span of 10 counts or less.
double AuxReading(int counts, std::int16_t auxMin, std::int16_t auxMax);

struct AuxCalibration {
  std::int16_t minimum;
  std::int16_t maximum;
  std::int16_t zeroClamp;
};
// From the output wizard's two readings (truncated means); the DAC's low end sits at 1 V,
// so the 0 V counts lie a ninth of the span below. Empty for a span of 1000 or less.
std::optional<AuxCalibration> AuxCalibrationFromOutput(double lowMean, double highMean,
                                                       CalibratedOutput output);
// From the aux input wizard's two points: 4 and 20 mA, or 2 and 10 V (the external
// voltage and the loop-back source). Empty for a span of 1000 or less.
std::optional<AuxCalibration> AuxCalibrationFromPoints(double lowMean, double highMean,
                                                       int inputSource);
// The check reading against an external source: mA or V, empty ("N/A") below a span of 100.
std::optional<double> AuxCheckReading(int counts, std::int16_t auxMin, std::int16_t auxMax,
                                      int inputSource);

// Loop-back drive levels: 2 V and 10 V at 409.5 counts per volt.
constexpr int kLoopBackLowRaw = 819;
constexpr int kLoopBackHighRaw = 4095;

// The first generation's output calibration in file 4 (version 1, 60 bytes) at byte 40:
// mode word (bit 0 output test, bits 2 to 7 range index), minimum, maximum, test value.
constexpr int kAuxSystemFileId = kSysAuxConfigV1File.id;
constexpr int kAuxSystemVersion = kSysAuxConfigV1File.version;
constexpr std::size_t kAuxSystemBytes = kSysAuxConfigV1File.bytes;
constexpr std::size_t kFirstGenOutputOffset = sys_aux_config_v1::kOutputMode;
inline constexpr std::array<OutputRange, 4> kFirstGenRangeTable{
    {{4, 20, "mA", 0}, {1, 5, "V", 0}, {0, 5, "V", 0}, {0, 10, "V", 0}}};
int FirstGenRangeIndex(std::uint16_t word);  // an index above 3 counts as 0
std::uint16_t FirstGenModeWord(std::uint16_t word, int rangeIndex);
OutputEnds FirstGenStartingEnds(OutputEnds stored);
int FirstGenTestValue(int position, int rangeIndex);
constexpr int kFirstGenMaximumBase = 5096;  // the maximum is edited as 5096 - value

// The frequency output test: period and high time in counts of a 25 MHz clock. Empty for
// a frequency with no period (0, negative, or above 25000 kHz).
struct FrequencyOutTiming {
  std::uint16_t period;
  std::uint16_t highTime;
};
std::optional<FrequencyOutTiming> FrequencyOutTimingFor(int frequencyKHz);
// Puts the test into the 60 bytes of file 4 (bit 0 set, words 42 to 46 the test values).
bool ApplyFrequencyOutTest(std::span<std::uint8_t> auxSystem, int frequencyKHz);
// Ends the test: bit 0 cleared and words 42 to 46 back to the calibration read at the
// start, so the output calibration they hold survives the test.
void EndFrequencyOutTest(std::span<std::uint8_t> auxSystem, std::span<const std::uint8_t> original);
