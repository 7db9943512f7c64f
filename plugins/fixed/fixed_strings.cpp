#include "plugins/fixed/fixed_strings.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

#include "toolkit/string_lookup.h"

namespace {

using namespace fixed_text;

constexpr std::array kStrings = {
    FixedString{kCustom, "Custom"},
    FixedString{kSheetCaption, "Fixed Transducer Configuration"},
    FixedString{kFlowGreater, "Flow Greater"},
    FixedString{kFlowLess, "Flow Less"},
    FixedString{kLoadButton, "Load..."},
    FixedString{kMaxFlowRateGreater, "Max Flow Rate Greater"},
    FixedString{kNoiseLevelGreater, "Noise Level Greater"},
    FixedString{kNone, "None"},
    FixedString{kOther, "Other"},
    FixedString{kPidGreater, "PID Ctrl/Setpoint Greater"},
    FixedString{kPidLess, "PID Ctrl/Setpoint Less"},
    FixedString{kSelectUnits, "Please select units"},
    FixedString{kPosTotalPulse, "Pos Total Pulse"},
    FixedString{kMessageCaption, "QuorinLink"},
    FixedString{kSaveButton, "Save..."},
    FixedString{kSigStrengthLess, "Sig Strength Less"},
    FixedString{kSoundSpeedBetween, "Sound Speed between"},
    FixedString{kLoadIncompatible,
                "The file loaded does not appear to be compatible with this editor. Do you want to load anyway?"},
    FixedString{kLoadCorrupted, "This file appears to be corrupted. Unable to load"},
    FixedString{kTotalGreater, "Total Greater"},
    FixedString{kTotalLess, "Total Less"},
    FixedString{kDatabaseUnavailable, "Unable to open config database"},
    FixedString{kUnexpectedError, "Unexpected error"},
    FixedString{kOperandAnd, "and:"},
    FixedString{kOperandHysteresis, "hysterysis:"},
    FixedString{kOperandThan, "than:"},
    FixedString{kGeometryIncomplete,
                "The transducer spacing and the fluid sound speed must both be greater than 0. "
                "The flow constants were not computed."},
};

static_assert(std::is_sorted(kStrings.begin(), kStrings.end(),
                             [](const FixedString& a, const FixedString& b) { return a.id < b.id; }));

}  // namespace

std::span<const FixedString> FixedStrings() { return kStrings; }

std::optional<std::string_view> FindFixedString(std::uint32_t id) {
  const auto it = std::lower_bound(kStrings.begin(), kStrings.end(), id,
                                   [](const FixedString& s, std::uint32_t key) { return s.id < key; });
  if (it == kStrings.end() || it->id != id) return std::nullopt;
  return it->text;
}

void InstallFixedStrings() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetProgramTextLookup([](std::uint32_t id) -> std::optional<std::string> {
      const auto text = FindFixedString(id);
      return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
    });
  });
}
