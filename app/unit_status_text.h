// What the status displays say about the connected instrument: the unit-problem tag, the
// overall state of a status word, and the serial-number, firmware-version and Kavix texts
// of the status bar. The texts of the status bits are in comm/status_bit_texts.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "comm/status_bit_texts.h"
#include "comm/unit_info.h"
#include "toolkit/colour_scheme.h"

// The tag of a unit with a problem, empty for none: "<NoSysId>" without a valid unit, then
// by its flags "<OtpCorrupted>", "<FatalError>", "<NoCalc>", then "<Old Sftwr>" for
// firmware of 2005.0511 or older.
std::string UnitProblemTag(const UnitInfo* unit);

// The overall state of a status word: errors from 0x10000 up (the top bits are the worst
// faults), warnings for any other bit but 0x100, else OK.
enum class OverallState { kOk, kWarnings, kErrors };
OverallState ClassifyStatusWord(std::uint32_t status);
std::uint32_t OverallStateTextId(OverallState state);

// Status colours (0x00BBGGRR).
constexpr COLORREF kStatusRed = 0x0000FF;
constexpr COLORREF kStatusYellow = 0x00FFFF;
constexpr COLORREF kStatusGreen = 0x00FF00;
constexpr COLORREF kStatusOverrideGreen = 0x00C000;
constexpr COLORREF kVersionUnreleased = 0x3737DE;  // the word at 10 is 0
COLORREF OverallStateColour(OverallState state);

// "SN=..." with the serial number as logs show it.
std::string SerialPaneText(const UnitInfo& unit);
// "Ver=yyyy.mmdd".
std::string VersionPaneText(const UnitInfo& unit);
// The firmware, BIOS and compiler versions, one per line.
std::string VersionPaneToolTip(const UnitInfo& unit);
// The tools whose version words the unit information holds.
enum class ToolKind : bool { kCompiler = false, kBios = true };
// A BIOS or compiler version word as text: 0 stands for the oldest release,
// below 0x1000 gives an empty text, the two early BIOS releases have names of their own,
// every other word reads "major.minor.build" from its nibbles and low byte.
std::string ToolVersionText(std::uint16_t word, ToolKind tool, std::uint32_t firmwareDate);

// The Kavix pane's tool tip from the payload of the instrument's Kavix initialisation file
// (empty when it holds none); `initialised` tells whether its enabled flag is set.
std::string KavixPaneToolTip(std::span<const std::uint8_t> kavixPayload, bool& initialised);
