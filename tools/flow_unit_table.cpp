/*
 * Turns a row of the unit table into a conversion factor and uses it to repair the unit fields of
 * a file 11 payload in place. The points themselves are not rescaled.
 */
#include "tools/flow_unit_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "config/linearization_table.h"
#include "platform/byte_codec.h"

namespace {
constexpr std::size_t kUnitFactorOffset = linear_table::kUnitFactor;
}  // namespace

float GetUnitFactor(std::size_t row) {
  if (row >= kFlowUnitTable.size()) throw std::out_of_range("Invalid flow unit");
  const FlowUnit& unit = kFlowUnitTable[row];
  // For GPM this is 1.0 / 60, about 0.016667.
  return static_cast<float>(unit.gallonsPerVolumeUnit / unit.secondsPerTimeUnit);
}

bool NormalizeLinearizationUnits(std::span<std::uint8_t> payload) {
  if (payload.size() < kLinearTablePointsOffset) return false;
  const auto* stored = reinterpret_cast<const char*>(payload.data());
  // The stored name may fill its whole field without a terminating zero, so the length is bounded.
  const std::string name(stored, strnlen(stored, kLinearTableUnitNameBytes));
  const auto row = std::find_if(kFlowUnitTable.begin(), kFlowUnitTable.end(),
                                [&](const FlowUnit& unit) { return unit.flowRateUnit == name; });
  if (row == kFlowUnitTable.end()) {
    // Clearing the whole field first leaves no tail of the old name behind "GPS".
    std::fill_n(payload.begin(), kLinearTableUnitNameBytes, std::uint8_t{0});
    std::memcpy(payload.data(), "GPS", 3);
    platform::WriteLeFloat(payload, kUnitFactorOffset, 1.0f);
    return true;
  }
  const float factor = GetUnitFactor(static_cast<std::size_t>(row - kFlowUnitTable.begin()));
  // Exact comparison works because a factor written here reads back as the same float, so a second
  // call reports no change.
  if (platform::ReadLeFloat(payload, kUnitFactorOffset) == factor) return false;
  platform::WriteLeFloat(payload, kUnitFactorOffset, factor);
  return true;
}
