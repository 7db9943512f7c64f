// The configuration sections the fixed-transducer plug-in edits: their accessors (file
// id, minimum size, version when created) and the plug-in's names for the fields it uses,
// taken from the file catalogue. Bytes not named there belong to the instrument and are
// carried unchanged.
//
// Fields are little-endian and packed (odd offsets occur); SectionView reads and writes
// them within the section's bytes only: a read past the end gives 0, a write past the end
// is dropped.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "config/hmi_section.h"
#include "platform/byte_codec.h"
#include "platform/guid.h"

using CSetpointSection =
    CHmiSection<kScheduleFile.id, setpoint_schedule::kBytes, kScheduleFile.version>;
using CControlListSection = CFileSection<kCalcDataFile>;

// A unit code and the value in that unit, 8 packed bytes in a section.
struct UnitValue {
  std::uint32_t code = 0;
  float value = 0;
};

class SectionView {
 public:
  SectionView() = default;
  explicit SectionView(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  bool IsNull() const { return bytes_.empty(); }
  std::size_t Size() const { return bytes_.size(); }
  std::span<std::uint8_t> Bytes() const { return bytes_; }

  std::uint8_t U8(std::size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
  std::uint16_t U16(std::size_t at) const { return platform::ReadLe16(bytes_, at); }
  std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const { return platform::ReadLe32(bytes_, at); }
  float F32(std::size_t at) const { return std::bit_cast<float>(U32(at)); }
  double F64(std::size_t at) const {
    return std::bit_cast<double>(std::uint64_t{U32(at)} | std::uint64_t{U32(at + 4)} << 32);
  }
  UnitValue Unit(std::size_t at) const { return {U32(at), F32(at + 4)}; }

  void SetU8(std::size_t at, std::uint8_t v) {
    if (Fits(at, 1)) bytes_[at] = v;
  }
  void SetU16(std::size_t at, std::uint16_t v) {
    if (Fits(at, 2)) platform::WriteLe16(bytes_, at, v);
  }
  void SetS16(std::size_t at, std::int16_t v) { SetU16(at, static_cast<std::uint16_t>(v)); }
  void SetU32(std::size_t at, std::uint32_t v) {
    if (Fits(at, 4)) platform::WriteLe32(bytes_, at, v);
  }
  void SetF32(std::size_t at, float v) { SetU32(at, std::bit_cast<std::uint32_t>(v)); }
  void SetF64(std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    if (!Fits(at, 8)) return;
    SetU32(at, static_cast<std::uint32_t>(bits));
    SetU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
  }
  void SetUnit(std::size_t at, UnitValue v) {
    if (!Fits(at, 8)) return;
    SetU32(at, v.code);
    SetF32(at + 4, v.value);
  }
  // A fixed-size 8-bit text field: zero-filled, then the first `width` bytes of text.
  void SetText(std::size_t at, std::size_t width, std::string_view text) {
    if (!Fits(at, width)) return;
    std::memset(bytes_.data() + at, 0, width);
    std::memcpy(bytes_.data() + at, text.data(), text.size() < width ? text.size() : width);
  }
  std::string Text(std::size_t at, std::size_t width) const {
    if (!Fits(at, width)) return {};
    const char* begin = reinterpret_cast<const char*>(bytes_.data() + at);
    return std::string(begin, strnlen(begin, width));
  }

 private:
  bool Fits(std::size_t at, std::size_t n) const {
    return at <= bytes_.size() && bytes_.size() - at >= n;
  }
  std::span<std::uint8_t> bytes_;
};

// The section's bytes through its accessor (as CHmiSection::Access): empty when the
// accessor gives none.
template <class Section>
SectionView AccessSection(IQuorinHmiData* data, SectionAccess access) {
  std::uint8_t* payload = Section(data).Access(access);
  if (!payload) return {};
  std::size_t bytes = 0;
  hmi_section_detail::Payload(data->FindSection(Section::kFileId), bytes);
  return SectionView(std::span<std::uint8_t>(payload, bytes));
}

// Section 9: the set-up record of the plug-in that configured the instrument.
namespace setup_record = user_data;

// Section 6: units, flow range, pipe geometry and the derived constants.
namespace measurement_config {
using sys_config::kFlags, sys_config::kFlagMassFlow, sys_config::kCoarseSamplingRate,
    sys_config::kFineSamplingRate, sys_config::kFlowUnitFactor, sys_config::kMinFlow,
    sys_config::kMaxFlow, sys_config::kLowFlowCutoff, sys_config::kLowSignalCutoff,
    sys_config::kSubstituteFlow, sys_config::kLowSignalTimeout, sys_config::kPrefilterAverageTime,
    sys_config::kTravelTimeMin, sys_config::kTravelTimeMax, sys_config::kDeltaTimeLow,
    sys_config::kDeltaTimeHigh, sys_config::kDamping, sys_config::kFilterSensitivity,
    sys_config::kFilterHysteresis, sys_config::kFilterMinHysteresis, sys_config::kBadDataRejection,
    sys_config::kTimeDomainFilter, sys_config::kTotalizerRatio, sys_config::kPipeRoughnessIn,
    sys_config::kInsideDiameterIn, sys_config::kFluidViscosityCp, sys_config::kFluidSpecificGravity,
    sys_config::kPathTraverses, sys_config::kVelocityCoefficient, sys_config::kVelocityScale,
    sys_config::kDeltaTimeOffset, sys_config::kNominalTravelTime, sys_config::kPathLengthIn;
inline constexpr std::size_t kFlowUnitName = sys_config::kFlowUnit;
inline constexpr std::size_t kUnitNameBytes = sys_config::kUnitTextBytes;
inline constexpr std::size_t kHistoricalDataType = sys_config::kHistKind;
inline constexpr std::size_t kHistoricalAverageTime = sys_config::kHistPeriod;
inline constexpr std::size_t kTotalizerUnitName = sys_config::kTotalUnit;
}  // namespace measurement_config

// Section 10: acquisition flags, buffer size, pin timeout.
namespace acquisition_config {
using sys_param::kFlagNothingDisplayed, sys_param::kPinTimeout;
inline constexpr std::size_t kAcquisitionFlags = sys_param::kFlags;
inline constexpr std::size_t kAcquisitionBufferSize = sys_param::kRxBufferSize;
inline constexpr std::size_t kAcquisitionReserved = sys_param::kTransducerType;
}  // namespace acquisition_config

// Section 4: manual acquisition overrides and the PID set point.
namespace aux_config {
using sys_aux_config::kSetpointValue;
inline constexpr std::size_t kManualFlags = sys_aux_config::kFlags;
inline constexpr std::size_t kManualGain = sys_aux_config::kRxGain;
inline constexpr std::size_t kManualRxDelay = sys_aux_config::kRxDelay;
inline constexpr std::size_t kTxDivide = sys_aux_config::kTxSignalDivisor;
}  // namespace aux_config

// Section 5: the instrument's two serial ports.
namespace port_config = sys_aux_param;

// Section 7: outputs and display.
namespace output_config {
using sys_output::kOutputFilterTime, sys_output::kAnalogOutMode, sys_output::kAnalogOutMinFlow,
    sys_output::kAnalogOutMaxFlow, sys_output::kFreqOutMinHz, sys_output::kFreqOutMaxHz,
    sys_output::kDisplayFlags, sys_output::kDisplayDwellTime;
inline constexpr std::size_t kDigitalOut = sys_output::kDigitalOutputs;
inline constexpr std::size_t kDigitalOutBytes = sys_output::kDigitalOutputBytes;
}  // namespace output_config

// The identifier this plug-in writes into section 9 and knows its own records by.
inline constexpr GUID kFixedPluginId = platform::MakeGuid("{DEAAE92E-292B-477D-AFF6-FF9050BA49D9}");

// Section 9 holds this plug-in's valid record: its identifier, state 0 and size 101.
bool IsValidSetupRecord(const SectionView& record);
// The plug-in's defaults in the first 101 bytes; the rest of the section is kept.
void ResetSetupRecord(SectionView& record);
