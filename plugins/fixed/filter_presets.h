// Named sets of filter settings the Filter page offers, read from "QuorinConfigFixed.xml"
// in the program folder:
//   <QuorinDefaults><FilterDefaults><any-tag><name>..</name><timeDomain>..</timeDomain>
//   <badData/><preFilter/><damping/><sensitivity/><hysterysis/><minHysterysis/></any-tag>
// Each child element of FilterDefaults is one preset, in document order. Nothing writes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr char kFilterPresetFile[] = "QuorinConfigFixed.xml";

struct FilterPreset {
  std::string Name;
  std::int32_t TimeDomain = 0;
  std::int32_t BadData = 0;
  std::int32_t PreFilter = 25;
  double Damping = 5.0;
  std::int32_t Sensitivity = 5;
  std::int32_t Hysteresis = 3;
  std::int32_t MinHysteresis = 100;
};

// Replaces `presets` with the file's presets (`file` empty: the program folder's). Throws
// a std::runtime_error, leaving `presets` as it was, when the file cannot be read or is
// not well-formed XML (naming the file and line), when the container or a preset's value
// is missing ("No such node (...)") or when a value does not convert as a whole (blanks
// around it allowed).
void LoadFilterPresets(std::vector<FilterPreset>& presets, const std::filesystem::path& file = {});
