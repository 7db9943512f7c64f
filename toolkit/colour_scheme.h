// The graph colour schemes: which colours each chart of the program is drawn in. The
// edition chooses the scheme through string 4 of its resources.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// A Win32 colour value: red in the low byte, then green, then blue (0x00BBGGRR).
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GetGValue(COLORREF c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(COLORREF c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// The three channels of a COLORREF, in the order drawing libraries take them.
struct RgbColour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};
constexpr RgbColour SplitColorRef(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// A chart's colour record: 14 32-bit words. Word 0 is the record size in bytes (56);
// words 1 to 13 are COLORREF values, named by the indexes below.
using ChartColourTable = std::array<std::uint32_t, 14>;

namespace chart_colour {
constexpr std::size_t kSize = 0;
constexpr std::size_t kText = 1;
constexpr std::size_t kBackground = 2;
constexpr std::size_t kTitleText = 3;
constexpr std::size_t kAxisText = 4;
constexpr std::size_t kGrid = 5;
constexpr std::size_t kChannel0 = 6;  // channels 0 to 7 are words 6 to 13
constexpr std::size_t kChannelCount = 8;
constexpr std::size_t Channel(std::size_t channel) { return kChannel0 + channel; }
}  // namespace chart_colour

enum class ColourScheme { Normal, White, Blue, Silver };

// Reads string 4 through LoadText (the edition's strings first) and makes the scheme it
// names, compared exactly with "White", "Blue" and "Silver", the active one; any other
// text selects Normal. Called once at start-up after the edition's resources are in place.
// Returns the scheme chosen.
ColourScheme SelectColourScheme();

// Makes a scheme active directly (start-up uses SelectColourScheme).
void SetColourScheme(ColourScheme scheme);
ColourScheme GetColourScheme();

// The record of the active scheme for the chart of this name ("Graph_HistData",
// "Graph_PidData", compared with case), else the scheme's default record. The reference
// stays valid for the whole run.
const ChartColourTable& GetChartColours(std::string_view chartName);
