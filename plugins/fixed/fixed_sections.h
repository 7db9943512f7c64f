// The configuration sections the fixed-transducer plug-in edits: their accessors (file
// id, minimum size, version when created) and the offsets of the fields it uses. Bytes
// not named here belong to the instrument and are carried unchanged.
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

using CSetpointSection = CHmiSection<14, 248, 1>;
using CControlListSection = CHmiSection<15, 2, 2>;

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
namespace setup_record {
inline constexpr std::size_t kOwnerId = 0;
inline constexpr std::size_t kRecordState = 16;
inline constexpr std::size_t kRecordSize = 20;
inline constexpr std::size_t kUnitSystem = 24;
inline constexpr std::size_t kTransducerTypeId = 26;
inline constexpr std::size_t kMountTraverses = 30;
inline constexpr std::size_t kFrequencyKhz = 31;
inline constexpr std::size_t kPipeRoughness = 35;
inline constexpr std::size_t kTransducerSpacing = 43;
inline constexpr std::size_t kInsideDiameter = 51;
inline constexpr std::size_t kFluidTypeId = 59;
inline constexpr std::size_t kFluidSoundSpeed = 61;
inline constexpr std::size_t kFluidViscosity = 69;
inline constexpr std::size_t kSpecificGravity = 85;
inline constexpr std::size_t kFlowUnit = 93;
inline constexpr std::size_t kTotalizerUnit = 97;
inline constexpr std::uint32_t kRecordBytes = 101;  // the plug-in's part of the section
}  // namespace setup_record

// Section 6: units, flow range, pipe geometry and the derived constants.
namespace measurement_config {
inline constexpr std::size_t kFlags = 0;
inline constexpr std::uint16_t kFlagMassFlow = 0x0002;
inline constexpr std::size_t kCoarseSamplingRate = 4;
inline constexpr std::size_t kFineSamplingRate = 6;
inline constexpr std::size_t kFlowUnitName = 8;
inline constexpr std::size_t kUnitNameBytes = 20;
inline constexpr std::size_t kFlowUnitFactor = 28;
inline constexpr std::size_t kMinFlow = 32;
inline constexpr std::size_t kMaxFlow = 36;
inline constexpr std::size_t kLowFlowCutoff = 40;
inline constexpr std::size_t kLowSignalCutoff = 44;
inline constexpr std::size_t kSubstituteFlow = 48;
inline constexpr std::size_t kLowSignalTimeout = 52;
inline constexpr std::size_t kPrefilterAverageTime = 54;
inline constexpr std::size_t kTravelTimeMin = 58;
inline constexpr std::size_t kTravelTimeMax = 60;
inline constexpr std::size_t kDeltaTimeLow = 62;
inline constexpr std::size_t kDeltaTimeHigh = 64;
inline constexpr std::size_t kDamping = 66;
inline constexpr std::size_t kFilterSensitivity = 68;
inline constexpr std::size_t kFilterHysteresis = 70;
inline constexpr std::size_t kFilterMinHysteresis = 72;
inline constexpr std::size_t kBadDataRejection = 74;
inline constexpr std::size_t kTimeDomainFilter = 76;
inline constexpr std::size_t kHistoricalDataType = 78;
inline constexpr std::size_t kHistoricalAverageTime = 80;
inline constexpr std::size_t kTotalizerUnitName = 82;
inline constexpr std::size_t kTotalizerRatio = 104;
inline constexpr std::size_t kPipeRoughnessIn = 108;
inline constexpr std::size_t kInsideDiameterIn = 112;
inline constexpr std::size_t kFluidViscosityCp = 120;
inline constexpr std::size_t kFluidSpecificGravity = 124;
inline constexpr std::size_t kPathTraverses = 128;
inline constexpr std::size_t kVelocityCoefficient = 132;
inline constexpr std::size_t kVelocityScale = 136;
inline constexpr std::size_t kDeltaTimeOffset = 140;
inline constexpr std::size_t kNominalTravelTime = 144;
inline constexpr std::size_t kPathLengthIn = 148;
}  // namespace measurement_config

// Section 10: acquisition flags, buffer size, pin timeout.
namespace acquisition_config {
inline constexpr std::size_t kAcquisitionFlags = 0;
inline constexpr std::uint16_t kFlagNothingDisplayed = 0x0020;
inline constexpr std::size_t kAcquisitionBufferSize = 2;
inline constexpr std::size_t kAcquisitionReserved = 4;
inline constexpr std::size_t kPinTimeout = 16;
}  // namespace acquisition_config

// Section 4: manual acquisition overrides and the PID set point.
namespace aux_config {
inline constexpr std::size_t kManualFlags = 0;
inline constexpr std::size_t kManualGain = 2;
inline constexpr std::size_t kManualRxDelay = 4;
inline constexpr std::size_t kTxDivide = 6;
inline constexpr std::size_t kSetpointValue = 36;
}  // namespace aux_config

// Section 5: the instrument's two serial ports.
namespace port_config {
inline constexpr std::size_t kPortAConfig = 2;
inline constexpr std::size_t kPortATurnaround = 4;
inline constexpr std::size_t kPortBConfig = 6;
inline constexpr std::size_t kPortBTurnaround = 8;
}  // namespace port_config

// Section 7: outputs and display.
namespace output_config {
inline constexpr std::size_t kOutputFilterTime = 0;
inline constexpr std::size_t kAnalogOutMode = 4;
inline constexpr std::size_t kAnalogOutMinFlow = 8;
inline constexpr std::size_t kAnalogOutMaxFlow = 12;
inline constexpr std::size_t kFreqOutMinHz = 16;
inline constexpr std::size_t kFreqOutMaxHz = 18;
inline constexpr std::size_t kDigitalOut = 20;  // two entries of 12 bytes
inline constexpr std::size_t kDigitalOutBytes = 12;
inline constexpr std::size_t kDisplayFlags = 44;
inline constexpr std::size_t kDisplayDwellTime = 46;
}  // namespace output_config

// The identifier this plug-in writes into section 9 and knows its own records by.
inline constexpr GUID kFixedPluginId = platform::MakeGuid("{DEAAE92E-292B-477D-AFF6-FF9050BA49D9}");

// Section 9 holds this plug-in's valid record: its identifier, state 0 and size 101.
bool IsValidSetupRecord(const SectionView& record);
// The plug-in's defaults in the first 101 bytes; the rest of the section is kept.
void ResetSetupRecord(SectionView& record);
