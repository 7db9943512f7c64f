// The flow-rate units a linearization table can refer to, and the consistency of a file
// 11 payload's unit name and unit factor with them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct FlowUnit {
  std::string_view flowRateUnit;
  std::string_view totalUnit;
  int secondsPerTimeUnit;
  double gallonsPerVolumeUnit;
};

// Row 5 (grams per minute, taken as millilitres) is offered only with mass units enabled.
inline constexpr std::array<FlowUnit, 6> kFlowUnitTable{{
    {"GPS", "G", 1, 1.0},
    {"GPM", "G", 60, 1.0},
    {"l/s", "Ltr", 1, 0.2641720524},
    {"l/m", "Ltr", 60, 0.2641720524},
    {"ml/m", "ml", 60, 0.00026417205240000005},
    {"g/m", "g", 60, 0.00026417205240000005},
}};

// Gallons per second of one unit of flow rate; std::out_of_range outside rows 0 to 5.
float GetUnitFactor(std::size_t row);

// Makes the unit fields of a file 11 payload consistent: an unknown name (compared with
// case) becomes "GPS" with factor 1; a known name gets its own factor. True when the
// payload changed. A payload shorter than the fixed part is left alone.
bool NormalizeLinearizationUnits(std::span<std::uint8_t> payload);
