// The texts of the instrument data object, by string-table id. The edition's or the
// installed table (FindText) may replace them; where neither has one, the program's own
// string table is used. Formats take their numbers and texts through FormatText, which never reads
// an argument a format asks for but was not given.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

enum TargetDataTextId : std::uint32_t {
  kTextDeltaT = 18058,              // "DeltaT (ns)"
  kTextFiltDeltaT = 18081,          // "Filt DeltaT (ns)"
  kTextFlowRate = 18088,            // "Flow Rate(%s)"
  kTextDataFileVersion = 18091,     // "Flowmeter Data File Version = %d, ..."
  kTextFirmwareVeryOld = 18093,     // "Flowmeter software version very old (%d.%04d)."
  kTextMaxAdValue = 18125,          // "Max A/D value"
  kTextNotFiltDeltaT = 18141,       // "NotFilt DeltaT (ns)"
  kTextUpgradeApplication = 18180,  // "Please upgrade the Windows Application software."
  kTextUpgradeFirmware = 18181,     // "Please upgrade the flowmeter firmware."
  kTextPrefilterFlowRate = 18187,   // "Prefilter Flow Rate(%s)"
  kTextSigStr = 18221,              // "SigStr (%)"
  kTextSoundSpeed = 18232,          // "Speed of Sound (FPS)"
  kTextOldFirmware = 18245,         // "The flowmeter has an older firmware version..."
  kTextTravelTime = 18267,          // "Travel Time (us)"
};

// What a text or a quantity without a known value shows.
inline constexpr const char* kTextUnknown = "???";

// The text of an id: the installed tables' when they have one, else the program's own.
std::string TargetDataText(std::uint32_t id);

// printf-style formatting of %d, %u, %x, %X and %s with flags "-0", a width and %%.
// Arguments are used in order; a number for %s is written in decimal, a text for %d as it
// stands; a conversion without an argument left writes nothing.
using TextArg = std::variant<long long, std::string_view>;
std::string FormatText(std::string_view format, std::initializer_list<TextArg> args);
