// The modes a digital output can take (the mode codes stored in section 7) with their
// labels and operand labels, and the firmware that a mode needs. Rows 10 and 11 are
// offered only with the program's hidden features.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DigitalOutputMode {
  std::string label;
  std::uint32_t code = 0;
  const char* firstOperand = nullptr;   // null: none given
  const char* secondOperand = nullptr;  // null: none given
  std::uint32_t minimumVersion = 0;     // year << 16 | month-day; 0: any
};

inline constexpr std::size_t kDigitalOutputModeCount = 12;
inline constexpr std::size_t kOrdinaryDigitalOutputModes = 10;

// Filled from the plug-in's own string table the first time it is asked for.
const std::array<DigitalOutputMode, kDigitalOutputModeCount>& DigitalOutputModes();

// The rows a digital output offers: rows 0 to 9, and 10 and 11 when the low 16 bits of the
// program's "HiddenFeatures" value are not all 0; rows the firmware (year << 16 |
// month-day) is too old for are left out.
std::vector<const DigitalOutputMode*> OfferedDigitalOutputModes(std::uint32_t hiddenFeatures,
                                                                std::uint32_t firmware);
