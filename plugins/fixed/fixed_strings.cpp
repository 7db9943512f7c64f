/*
 * Holds the plug-in's texts in one compile-time table sorted by string id and finds them by binary
 * search. Installing the table registers a lookup function with the translated-string front end,
 * which then reaches the texts through FindFixedString. The table is constant, so lookups need no
 * lock; only the registration is guarded, to happen once.
 */
#include "plugins/fixed/fixed_strings.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

#include "toolkit/string_lookup.h"

namespace {

using namespace fixed_text;

// Entries stand in ascending order of the numeric id, not of the constant's name or the order in
// the header, because the search depends on it. A new text goes where its number falls: id 18071
// belongs between 18070 and 18072. The array's length is deduced from the list. Adjacent literals
// join into one text, so the space that ends a piece is part of the sentence. The text of
// kSameAsAnalogRange carries the conversions %.1f, %.1f and %s, so a rewording must keep their
// number, kind and order in step with the values formatted into it.
constexpr std::array kStrings = {
    FixedString{kAuxAnalogInput, "Aux Analog Input"},
    FixedString{kCancel, "Cancel"},
    FixedString{kControlOut, "Control Out (PID Control)"},
    FixedString{kCustom, "Custom"},
    FixedString{kDeltaT, "DeltaT"},
    FixedString{kDeltaTAll, "DeltaT (All)"},
    FixedString{kDisabled, "Disabled"},
    FixedString{kDurationColumn, "Duration (MM:SS)"},
    FixedString{kFilteredFlowRate, "Filtered Flow Rate"},
    FixedString{kSheetCaption, "Fixed Transducer Configuration"},
    FixedString{kFixedValue, "Fixed Value"},
    FixedString{kFlowGreater, "Flow Greater"},
    FixedString{kFlowLess, "Flow Less"},
    FixedString{kFlowRate, "Flow Rate"},
    FixedString{kFlowRatePref, "Flow Rate Pref"},
    FixedString{kMassOrVolumetric,
                "Flow Rate and Totalizer units must be both mass or both volumetric"},
    FixedString{kFrequenceFlow, "Frequence (Flow)"},
    FixedString{kLoadButton, "Load..."},
    FixedString{kMaxFlowRateGreater, "Max Flow Rate Greater"},
    FixedString{kModbusRegister, "Modbus register(5)"},
    FixedString{kNoiseLevelGreater, "Noise Level Greater"},
    FixedString{kNone, "None"},
    FixedString{kOther, "Other"},
    FixedString{kPidGreater, "PID Ctrl/Setpoint Greater"},
    FixedString{kPidLess, "PID Ctrl/Setpoint Less"},
    FixedString{kMinBelowMaxFlow, "Please Enter Min and Max Flow (Max > Min)"},
    FixedString{kSelectUnits, "Please select units"},
    FixedString{kPosTotalPulse, "Pos Total Pulse"},
    FixedString{kPrefilterFlowRate, "Prefilter Flow Rate"},
    FixedString{kMessageCaption, "QuorinLink"},
    FixedString{kRawDeltaT, "Raw DeltaT"},
    FixedString{kSameAsControlRange, "Same as Control output range"},
    FixedString{kSameAsAnalogRange, "Same as analog output range: %.1f to %.1f %s"},
    FixedString{kSaveButton, "Save..."},
    FixedString{kSigStrengthLess, "Sig Strength Less"},
    FixedString{kSignalStrength, "Signal Strength"},
    FixedString{kSoundSpeed, "Sound Speed"},
    FixedString{kSoundSpeedBetween, "Sound Speed between"},
    FixedString{kStartTimeColumn, "Start Time (HH:MM)"},
    FixedString{kStartupValue, "Startup Value:"},
    FixedString{kLoadIncompatible,
                "The file loaded does not appear to be compatible with this editor. Do you want to "
                "load anyway?"},
    FixedString{kAnalogInputFirmware,
                "This feature is only available with target version 2007.0930 or newer"},
    FixedString{kLoadCorrupted, "This file appears to be corrupted. Unable to load"},
    FixedString{kPidOutputFirmware,
                "This firmware version does not support this feature.\nFirmware version 2008.0216 "
                "or above is required."},
    FixedString{kTotalGreater, "Total Greater"},
    FixedString{kTotalLess, "Total Less"},
    FixedString{kTravelTime, "Travel Time"},
    FixedString{kDatabaseUnavailable, "Unable to open config database"},
    FixedString{kUnexpectedError, "Unexpected error"},
    FixedString{kValueLabel, "Value:"},
    FixedString{kVoltageCurrentFlow, "Voltage/Current (Flow)"},
    FixedString{kOneTotalizerPulse,
                "You may configure only one digital output as Totalizer Pulse Output."},
    FixedString{kOperandAnd, "and:"},
    FixedString{kOperandHysteresis, "hysterysis:"},
    FixedString{kOperandThan, "than:"},
    FixedString{kGeometryIncomplete,
                "The transducer spacing and the fluid sound speed must both be greater than 0. "
                "The flow constants were not computed."},
    FixedString{kSelectFluid, "Please select a fluid"},
    FixedString{kControlListDamaged,
                "The PID parameters were not stored: the control records of this configuration are "
                "damaged."},
    FixedString{21021,
                "Allows operation under very poor conditions - For extremely noisy or weak signal "
                "applications. "
                "Specifies number of waveforms averaged prior to correlation. Will slow response "
                "time substantially."},
    FixedString{21022,
                "Statistical filter that removes occasional erroneous data points caused by "
                "bubbles, etc. Filter "
                "efficiency increases with increasing value, but impulse response slows as well."},
    FixedString{
        21023,
        "Non-adaptive data smoothing filter that precedes other filters. Value is normalized to "
        "milliseconds \u2013 i.e. sample passed to adaptive filter represents n-milliseconds of "
        "averaged "
        "data."},
    FixedString{21024,
                "Main adaptive smoothing filter. Smoothes data with the time constant specified. "
                "Automatically "
                "reduces time constant and speeds-up filter in response to changing flow, based on "
                "parameters "
                "below."},
    FixedString{21025,
                "Sets the sensitivity (0=off) of the main filter for speed-up. Increasing values "
                "(1-10) cause "
                "speed-up to occur earlier in response to changing flow. Higher sensitivity can be "
                "used in more "
                "stable, constant-flow applications."},
    FixedString{21026,
                "Combined with the Sensitivity, controls the speed-up threshold of the main filter "
                "expressed as a "
                "percent of the current flow rate. Smaller values cause speed-up in response to "
                "smaller flow "
                "changes."},
    FixedString{21027,
                "Sets speed-up threshold at zero and low flow rates. Increasing value will smooth "
                "the output at "
                "flow rates near zero, but also slow the output slew-rate off of zero."},
    FixedString{21029, "This is an additional filter for the display and analog output data."},
};

// Stops the build when an entry is out of order, since a binary search over an unsorted table
// could miss texts that are present. Equal neighbouring ids pass this check; the search would then
// return the first of them, so ids have to be kept distinct by hand.
static_assert(std::is_sorted(kStrings.begin(), kStrings.end(),
                             [](const FixedString& a, const FixedString& b) {
                               return a.id < b.id;
                             }));

}  // namespace

// The span refers to the static table itself, so it stays valid for as long as the module is
// loaded and nothing is copied.
std::span<const FixedString> FixedStrings() { return kStrings; }

// lower_bound gives the first entry whose id is not below the one asked for, which need not be a
// match. Asking for 18009 lands on 18010, the ids differ and the result is empty; asking for 18010
// lands on the same entry and returns its text. The view points into the table's literals, so the
// caller may keep it without copying.
std::optional<std::string_view> FindFixedString(std::uint32_t id) {
  const auto it =
      std::lower_bound(kStrings.begin(), kStrings.end(), id,
                       [](const FixedString& s, std::uint32_t key) { return s.id < key; });
  // The end test has to come first: an id above the last entry, such as 21030, yields end(), which
  // must not be dereferenced. Gaps inside a range are caught by the second test, as with 21028,
  // which lies within the help text range but has no entry.
  if (it == kStrings.end() || it->id != id) return std::nullopt;
  return it->text;
}

void InstallFixedStrings() {
  static std::once_flag once;
  // Later calls, also from other threads, return without registering again; a caller that arrives
  // during the first registration waits until it is finished.
  std::call_once(once, [] {
    SetProgramTextLookup([](std::uint32_t id) -> std::optional<std::string> {
      const auto text = FindFixedString(id);
      // Copies the view into an owned string, as the lookup's return type demands. An unknown id
      // stays an empty optional and not an empty text, so the two can be told apart.
      return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
    });
  });
}
