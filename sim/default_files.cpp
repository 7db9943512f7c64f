#include "sim/default_files.h"
#include "platform/byte_codec.h"

#include <cmath>
#include <cstring>
#include <numbers>



namespace sim {

namespace {

// A zeroed payload filled field by field.
class Payload {
 public:
  explicit Payload(std::size_t size) : bytes_(size, 0) {}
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

Payload AuxData() {
  return Payload(60).F32(0, 12.0f).F32(4, 4.0f).F32(8, 20.0f).F32(12, 25.0f);
}

Payload SelfTestData() { return Payload(kSelfTestPayloadBytes); }  // no self test run yet

Payload SysAuxConfigV2() {
  return Payload(40)
      .U16(2, 1).U16(4, 72).U16(6, 0x0101)
      .F32(8, 1.0f).F32(12, 2.0f).F32(16, 0.0f).F32(24, 0.0f).F32(28, 9.5f).F32(32, 80.5f);
}

// The first-generation layout of the same settings, with the hardware words inside.
Payload SysAuxConfigV1() {
  return Payload(60)
      .U16(2, 1).U16(4, 72).U16(6, 0x0001)
      .F32(8, 1.0f).F32(12, 2.0f).F32(16, 0.0f).F32(24, 0.0f)
      .U16(40, 0).U16(42, 0).U16(44, 4095)
      .F32(48, 9.5f).F32(52, 80.5f);
}

Payload SysAuxParam() { return Payload(22); }

Payload SysConfig() {
  return Payload(160)
      .U16(4, 4).U16(6, 4).Text(8, "ml/min", 20)
      .F32(28, 1.0f).F32(32, -10000.0f).F32(36, 10000.0f).F32(40, 0.0f).F32(44, 2.0f)
      .U16(52, 2).U16(54, 50).U16(56, 7).U16(58, 30).U16(60, 130).I16(62, -10).I16(64, 10)
      .U16(66, 80).U16(kSysConfigHistKindOffset, 1).U16(kSysConfigHistPeriodOffset, 50)
      .Text(82, "ml", 20).F32(104, 0.1666666667f)
      .U16(128, 1).F32(132, 1.0f).F32(136, 1.0f).F32(152, 0.1f).F32(156, 10.0f);
}

Payload SysOutput() {
  return Payload(52)
      .U16(0, 1).U16(4, 0x3201).F32(8, 0.0f).F32(12, 1000.0f).I16(16, 2000).I16(18, 10000)
      .U16(44, 1).U16(46, 5);
}

Payload UserData() { return Payload(256).Text(0, "QuorinLink simulated instrument", 64); }

Payload SysParam() { return Payload(56).U16(2, 1000).I16(16, 1); }

// One point, the units and the coefficient the program normalises against.
Payload LinearTable() { return Payload(84).Text(0, "ml/min", 64).U16(64, 1).F32(72, 1.0f); }

// The PID parameters: one type-1 block (length 18 words, flags: set point from register 5,
// PID on), then the 0 that ends the chain.
Payload CalcData() {
  return Payload(40)
      .U16(0, 18).U16(2, 1).U32(4, 0x0005)
      .F32(8, 0.5f).F32(12, 0.1f).F32(16, 1.0f).F32(20, 0.0f).F32(24, 100.0f).F32(28, 0.0f)
      .U16(36, 0);
}

Payload KavixCfg() { return Payload(64).U16(0, 1).F32(4, 80.5f).F32(8, 4921.0f); }

// Calibration end points of the auxiliary input, PWM and DAC outputs.
Payload HrdwrCfg() { return Payload(46).I16(4, 4096).I16(16, 4096).I16(24, 4096); }

}  // namespace

std::map<int, RecordBytes> DefaultFiles(const UnitInfoConfig& unit) {
  const bool firstGeneration = unit.UsesFirstGenerationFiles();
  std::map<int, RecordBytes> files;
  auto put = [&files](int id, int version, const Payload& p) {
    files[id] = BuildFileRecord(id, version, p.Bytes());
  };
  put(1, 1, AuxData());
  put(3, 1, SelfTestData());
  if (firstGeneration)
    put(4, 1, SysAuxConfigV1());
  else
    put(4, 2, SysAuxConfigV2());
  put(5, 1, SysAuxParam());
  put(6, 1, SysConfig());
  put(7, 1, SysOutput());
  put(9, 1, UserData());
  put(10, 1, SysParam());
  put(11, 1, LinearTable());
  put(12, 1, Burst(64, 8, 2000));
  put(13, 1, Burst(128, 10, 1500));
  put(15, 2, CalcData());
  put(18, 1, KavixCfg());
  if (!firstGeneration) put(19, 2, HrdwrCfg());
  return files;
}

std::vector<std::uint8_t> SelfTestPayload(const SelfTestOutcome& outcome) {
  std::vector<std::uint8_t> payload(kSelfTestPayloadBytes, 0);
  const SelfTestOutcome good;
  const bool passed = (outcome.flags & 0x0007) == 0 && outcome.pinPatterns == good.pinPatterns &&
                      outcome.signalStrength >= outcome.limit;
  platform::WriteLe16(payload, kSelfTestResultOffset, passed ? 1 : 0);
  platform::WriteLe16(payload, 4, outcome.flags);
  for (std::size_t i = 0; i < 4; ++i) {
    platform::WriteLe16(payload, 6 + 2 * i, outcome.pinPatterns[i]);
    platform::WriteLe16(payload, 14 + 2 * i, outcome.loopbacks[i]);
  }
  platform::WriteLeFloat(payload, 24, outcome.signalStrength);
  platform::WriteLeFloat(payload, 28, outcome.limit);
  platform::WriteLe32(payload, 32, (outcome.flags & 0x4000) ? 1 : 0);
  return payload;
}

}  // namespace sim
