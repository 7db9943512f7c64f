#include "sim/default_files.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "comm/instrument_files.h"
#include "platform/byte_codec.h"

namespace sim {

namespace {

// A zeroed payload filled field by field.
class Payload {
 public:
  explicit Payload(std::size_t size) : bytes_(size, 0) {}
  Payload& U8(std::size_t offset, std::uint8_t v) {
    bytes_[offset] = v;
    return *this;
  }
  Payload& U16(std::size_t offset, std::uint16_t v) {
    platform::WriteLe16(bytes_, offset, v);
    return *this;
  }
  Payload& I16(std::size_t offset, std::int16_t v) {
    return U16(offset, static_cast<std::uint16_t>(v));
  }
  Payload& U32(std::size_t offset, std::uint32_t v) {
    platform::WriteLe32(bytes_, offset, v);
    return *this;
  }
  Payload& F32(std::size_t offset, float v) {
    platform::WriteLeFloat(bytes_, offset, v);
    return *this;
  }
  // A zero-terminated text in a field of `field` bytes.
  Payload& Text(std::size_t offset, const char* text, std::size_t field) {
    std::strncpy(reinterpret_cast<char*>(bytes_.data() + offset), text, field - 1);
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A short sine burst under a Gaussian envelope, as 16-bit samples.
Payload Burst(std::size_t samples, double cycles, double amplitude) {
  Payload p(2 * samples);
  const double centre = samples / 2.0;
  for (std::size_t i = 0; i < samples; ++i) {
    const double x = (i - centre) / (samples / 6.0);
    const double v = amplitude * std::exp(-x * x) *
                     std::sin(2 * std::numbers::pi * cycles * i / static_cast<double>(samples));
    p.I16(2 * i, static_cast<std::int16_t>(std::lround(v)));
  }
  return p;
}

// The transmit waveform record as it leaves the factory: the tag, a coarse FM Barker13
// and a fine plain burst at 1 MHz (their parameter blocks) and their samples, centred on
// 127 at the 60 ns sample period.
Payload TxWaveform() {
  constexpr std::size_t kCoarse = 133;
  constexpr std::size_t kFine = 200;
  constexpr double kSamplesPerCycle = 16.6666666666666668;
  using namespace tx_waveform;
  Payload p(kSamples + 2 * (kCoarse + kFine));
  p.U16(kTag, kTagValue);
  p.U8(kCoarseParams + kParamDuration, 8)
      .U16(kCoarseParams + kParamFrequency, 1000)
      .U8(kCoarseParams + kParamModulation, 5)
      .F32(kCoarseParams + kParamModulationValue, 15.0f);
  p.U8(kFineParams + kParamDuration, 12).U16(kFineParams + kParamFrequency, 1000);
  p.U16(kCoarseCount, kCoarse).U16(kFineCount, kFine);
  for (std::size_t i = 0; i < kCoarse + kFine; ++i) {
    const std::size_t k = i < kCoarse ? i : i - kCoarse;
    const double s = std::sin(2 * std::numbers::pi * static_cast<double>(k) / kSamplesPerCycle);
    p.I16(kSamples + 2 * i, static_cast<std::int16_t>((s + 1) * 127));
  }
  return p;
}

Payload AuxData() {
  return Payload(kAuxDataFile.bytes).F32(0, 12.0f).F32(4, 4.0f).F32(8, 20.0f).F32(12, 25.0f);
}

Payload SelfTestData() { return Payload(kMfcTestDataFile.bytes); }  // no self test run yet

Payload SysAuxConfigV2() {
  return Payload(kSysAuxConfigFile.bytes)
      .U16(sys_aux_config::kRxGain, 1)
      .U16(sys_aux_config::kRxDelay, 72)
      .U16(sys_aux_config::kTxSignalDivisor, 0x0101)
      .F32(8, 1.0f)
      .F32(sys_aux_config::kTravelTimeOffset, 2.0f)
      .F32(sys_aux_config::kDeltaTZeroOffset, 0.0f)
      .F32(24, 0.0f)
      .F32(28, 9.5f)
      .F32(32, 80.5f);
}

// The first-generation layout of the same settings, with the hardware words inside.
Payload SysAuxConfigV1() {
  return Payload(kSysAuxConfigV1File.bytes)
      .U16(2, 1)
      .U16(4, 72)
      .U16(6, 0x0001)
      .F32(8, 1.0f)
      .F32(12, 2.0f)
      .F32(16, 0.0f)
      .F32(24, 0.0f)
      .U16(sys_aux_config_v1::kOutputMode, 0)
      .U16(sys_aux_config_v1::kOutputMinimum, 0)
      .U16(sys_aux_config_v1::kOutputMaximum, 4095)
      .F32(48, 9.5f)
      .F32(52, 80.5f);
}

Payload SysAuxParam() { return Payload(kSysAuxParamFile.bytes); }

Payload SysConfig() {
  using namespace sys_config;
  return Payload(kSysConfigFile.bytes)
      .U16(4, 4)
      .U16(6, 4)
      .Text(kFlowUnit, "ml/min", kUnitTextBytes)
      .F32(28, 1.0f)
      .F32(32, -10000.0f)
      .F32(kMaxFlow, 10000.0f)
      .F32(kLowFlowCutoff, 0.0f)
      .F32(44, 2.0f)
      .U16(52, 2)
      .U16(54, 50)
      .U16(56, 7)
      .U16(58, 30)
      .U16(60, 130)
      .I16(62, -10)
      .I16(64, 10)
      .U16(66, 80)
      .U16(kHistKind, 1)
      .U16(kHistPeriod, 50)
      .Text(kTotalUnit, "ml", kUnitTextBytes)
      .F32(104, 0.1666666667f)
      .U16(128, 1)
      .F32(132, 1.0f)
      .F32(136, 1.0f)
      .F32(152, 0.1f)
      .F32(156, 10.0f);
}

Payload SysOutput() {
  return Payload(kSysOutputFile.bytes)
      .U16(0, 1)
      .U16(4, 0x3201)
      .F32(8, 0.0f)
      .F32(12, 1000.0f)
      .I16(16, 2000)
      .I16(18, 10000)
      .U16(44, 1)
      .U16(46, 5);
}

Payload UserData() {
  return Payload(kUserData1File.bytes).Text(0, "QuorinLink simulated instrument", 64);
}

Payload SysParam() {
  return Payload(kSysParamFile.bytes).U16(sys_param::kRxBufferSize, 1000).I16(16, 1);
}

// One point, the units and the coefficient the program normalises against.
Payload LinearTable() {
  using namespace linear_table;
  return Payload(kLinearTableFile.bytes)
      .Text(kUnitName, "ml/min", kUnitNameBytes)
      .U16(kPointCount, 1)
      .F32(kUnitFactor, 1.0f);
}

// The PID parameters: one type-1 block (length 18 words, flags: set point from register 5,
// PID on), then the 0 that ends the chain.
Payload CalcData() {
  using namespace calc_data;
  return Payload(kPidBlockBytes + kChainEndBytes)
      .U16(kBlockLength, kPidBlockBytes / 2)
      .U16(kBlockType, kPidBlockType)
      .U32(kPidFlags, 0x0005)
      .F32(kPidP, 0.5f)
      .F32(kPidI, 0.1f)
      .F32(kPidICorrection, 1.0f)
      .F32(kPidD, 0.0f)
      .F32(kPidSetpointUpper, 100.0f)
      .F32(kPidSetpointLower, 0.0f)
      .U16(kPidBlockBytes, 0);
}

Payload KavixCfg() {
  return Payload(kKavixCfgFile.bytes)
      .U16(kavix_cfg::kFlags, 1)
      .F32(kavix_cfg::kLastRun, 80.5f)
      .F32(8, 4921.0f);
}

// Calibration end points of the auxiliary input, PWM and DAC outputs.
Payload HrdwrCfg() {
  using namespace hrdwr_cfg;
  return Payload(kHrdwrCfgFile.bytes)
      .I16(kAuxInMaximum, 4096)
      .I16(kPwmOutput + kOutputMaximum, 4096)
      .I16(kDacOutput + kOutputMaximum, 4096);
}

}  // namespace

std::map<int, RecordBytes> DefaultFiles(const UnitInfoConfig& unit) {
  const bool firstGeneration = unit.UsesFirstGenerationFiles();
  std::map<int, RecordBytes> files;
  auto put = [&files](const InstrumentFile& file, const Payload& p) {
    files[file.id] = BuildFileRecord(file.id, file.version, p.Bytes());
  };
  put(kAuxDataFile, AuxData());
  put(kMfcTestDataFile, SelfTestData());
  if (firstGeneration)
    put(kSysAuxConfigV1File, SysAuxConfigV1());
  else
    put(kSysAuxConfigFile, SysAuxConfigV2());
  put(kSysAuxParamFile, SysAuxParam());
  put(kSysConfigFile, SysConfig());
  put(kSysOutputFile, SysOutput());
  put(kUserData1File, UserData());
  put(kSysParamFile, SysParam());
  put(kLinearTableFile, LinearTable());
  put(kTransmitWaveformFile, TxWaveform());
  put(kRxRefWaveformFile, Burst(128, 10, 1500));
  put(kCalcDataFile, CalcData());
  put(kKavixCfgFile, KavixCfg());
  if (!firstGeneration) put(kHrdwrCfgFile, HrdwrCfg());
  return files;
}

std::vector<std::uint8_t> SelfTestPayload(const SelfTestOutcome& outcome) {
  using namespace mfc_test_data;
  std::vector<std::uint8_t> payload(kMfcTestDataFile.bytes, 0);
  const SelfTestOutcome good;
  const bool passed = (outcome.flags & (kOtpFailed | kSerialFailed | kSerialMismatch)) == 0 &&
                      outcome.pinPatterns == good.pinPatterns &&
                      outcome.signalStrength >= outcome.limit;
  platform::WriteLe16(payload, kSelfTestResult, passed ? 1 : 0);
  platform::WriteLe16(payload, kFlags, outcome.flags);
  for (std::size_t i = 0; i < 4; ++i) {
    platform::WriteLe16(payload, kPinPatterns + 2 * i, outcome.pinPatterns[i]);
    platform::WriteLe16(payload, kLoopbacks + 2 * i, outcome.loopbacks[i]);
  }
  platform::WriteLeFloat(payload, kSignalStrength, outcome.signalStrength);
  platform::WriteLeFloat(payload, kLimit, outcome.limit);
  platform::WriteLe32(payload, kPerformanceFlags, (outcome.flags & kPerformanceResult) ? 1 : 0);
  return payload;
}

}  // namespace sim
