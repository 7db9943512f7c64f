// The fixed-transducer plug-in's own string table: every text it shows by string id, in
// its own language. The plug-in serves it through the translated-string front end
// (GetTranslatedString), which prefers a translation when one is bound.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace fixed_text {
inline constexpr std::uint32_t kCancel = 18001;
inline constexpr std::uint32_t kAuxAnalogInput = 18000;
inline constexpr std::uint32_t kControlOut = 18002;
inline constexpr std::uint32_t kCustom = 18003;
inline constexpr std::uint32_t kDeltaT = 18004;
inline constexpr std::uint32_t kDeltaTAll = 18005;
inline constexpr std::uint32_t kDisabled = 18006;
inline constexpr std::uint32_t kDurationColumn = 18007;
inline constexpr std::uint32_t kSheetCaption = 18010;
inline constexpr std::uint32_t kFlowGreater = 18012;
inline constexpr std::uint32_t kFilteredFlowRate = 18008;
inline constexpr std::uint32_t kFixedValue = 18011;
inline constexpr std::uint32_t kFlowLess = 18013;
inline constexpr std::uint32_t kFlowRate = 18014;
inline constexpr std::uint32_t kFlowRatePref = 18015;
inline constexpr std::uint32_t kMassOrVolumetric = 18016;
inline constexpr std::uint32_t kFrequenceFlow = 18017;
inline constexpr std::uint32_t kLoadButton = 18022;
inline constexpr std::uint32_t kMaxFlowRateGreater = 18023;
inline constexpr std::uint32_t kModbusRegister = 18024;
inline constexpr std::uint32_t kNoiseLevelGreater = 18025;
inline constexpr std::uint32_t kNone = 18026;
inline constexpr std::uint32_t kOther = 18027;
inline constexpr std::uint32_t kPidGreater = 18028;
inline constexpr std::uint32_t kPidLess = 18029;
inline constexpr std::uint32_t kMinBelowMaxFlow = 18031;
inline constexpr std::uint32_t kSelectUnits = 18032;
inline constexpr std::uint32_t kPosTotalPulse = 18033;
inline constexpr std::uint32_t kPrefilterFlowRate = 18034;
inline constexpr std::uint32_t kMessageCaption = 18035;
inline constexpr std::uint32_t kRawDeltaT = 18036;
inline constexpr std::uint32_t kSameAsControlRange = 18037;
inline constexpr std::uint32_t kSameAsAnalogRange = 18038;
inline constexpr std::uint32_t kSaveButton = 18039;
inline constexpr std::uint32_t kSigStrengthLess = 18040;
inline constexpr std::uint32_t kSignalStrength = 18041;
inline constexpr std::uint32_t kSoundSpeed = 18042;
inline constexpr std::uint32_t kSoundSpeedBetween = 18043;
inline constexpr std::uint32_t kStartTimeColumn = 18044;
inline constexpr std::uint32_t kStartupValue = 18045;
inline constexpr std::uint32_t kLoadIncompatible = 18046;
inline constexpr std::uint32_t kAnalogInputFirmware = 18047;
inline constexpr std::uint32_t kLoadCorrupted = 18048;
inline constexpr std::uint32_t kPidOutputFirmware = 18049;
inline constexpr std::uint32_t kTotalGreater = 18050;
inline constexpr std::uint32_t kTotalLess = 18051;
inline constexpr std::uint32_t kTravelTime = 18052;
inline constexpr std::uint32_t kDatabaseUnavailable = 18053;
inline constexpr std::uint32_t kUnexpectedError = 18054;
inline constexpr std::uint32_t kValueLabel = 18055;
inline constexpr std::uint32_t kVoltageCurrentFlow = 18056;
inline constexpr std::uint32_t kOneTotalizerPulse = 18057;
inline constexpr std::uint32_t kOperandAnd = 18058;
inline constexpr std::uint32_t kOperandHysteresis = 18059;
inline constexpr std::uint32_t kOperandThan = 18060;
// Our own: the derive step refuses a geometry it cannot compute.
inline constexpr std::uint32_t kGeometryIncomplete = 18070;
inline constexpr std::uint32_t kSelectFluid = 18071;
inline constexpr std::uint32_t kControlListDamaged = 18072;
// Help texts beside the filter parameters: 21021 to 21029.
inline constexpr std::uint32_t kFilterHelpFirst = 21021;
inline constexpr std::uint32_t kFilterHelpLast = 21029;
}  // namespace fixed_text

struct FixedString {
  std::uint32_t id;
  std::string_view text;
};

// The whole table, in ascending id order.
std::span<const FixedString> FixedStrings();
std::optional<std::string_view> FindFixedString(std::uint32_t id);

// Makes the table the string table behind this module's texts (LoadText and
// GetTranslatedString of the module's own copy of the toolkit). Once per process.
void InstallFixedStrings();
