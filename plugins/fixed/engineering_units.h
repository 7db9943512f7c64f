// Engineering units: a 32-bit unit code names the kind of quantity (top byte) and, for
// each component, the chosen row of its unit table (index + 1; 0 = not chosen). Bit i of
// the kind byte set means component i divides the combined factor.
//
// Which volume-and-mass rows are valid depends on the program's mass-units switch, asked
// at each look-up (off when the program's features cannot be had).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "plugins/fixed/fixed_sections.h"

namespace unit_code {
inline constexpr std::uint32_t kKindMask = 0xFF000000;
inline constexpr std::uint32_t kFlowKind = 0x12000000;
inline constexpr std::uint32_t kTotalizerKind = 0x20000000;
inline constexpr std::uint32_t kVelocityKind = 0x32000000;
inline constexpr std::uint32_t kLengthKind = 0x40000000;
inline constexpr std::uint32_t kTimeKind = 0x50000000;
inline constexpr std::uint32_t kMassKind = 0x60000000;
inline constexpr std::uint32_t kEnergyKind = 0x70000000;

inline constexpr std::uint32_t kInches = 0x40000003;
inline constexpr std::uint32_t kMetres = 0x40000002;
inline constexpr std::uint32_t kMillimetres = 0x40000004;
inline constexpr std::uint32_t kFeetPerSecond = 0x32000101;
inline constexpr std::uint32_t kMetresPerSecond = 0x32000102;
inline constexpr std::uint32_t kGallonsPerSecond = 0x12000101;
inline constexpr std::uint32_t kLitresPerSecond = 0x12000102;
inline constexpr std::uint32_t kGallonsE0 = 0x20000201;
}  // namespace unit_code

struct UnitRow {
  double factor;  // how many of these units make one base unit
  const char* longName;
  const char* shortName;
  bool mass;
};

// Answers whether mass units are offered; the default asks the program's features.
using MassUnitSwitch = std::function<bool()>;
// Installs the switch (empty: the program's features) and returns the previous one.
MassUnitSwitch SetMassUnitSwitch(MassUnitSwitch source);

// The code with each unchosen component of its kind set to the kind's default row.
std::uint32_t UnitCode(std::uint32_t code);
int ComponentCount(std::uint32_t code);
// The chosen row of component i, -1 when none.
int ComponentIndex(std::uint32_t code, int i);
std::uint32_t SetComponentIndex(std::uint32_t code, int i, int index);
// The rows component i offers (empty for a component the kind lacks).
std::span<const UnitRow> ComponentTable(std::uint32_t code, int i);
// The combined factor of the (default-filled) code; rows that are not valid count 1.
double Factor(std::uint32_t code);
// u in unit `target`, rounded half up to `decimals` places unless decimals is -1. A value
// without unit (code 0) only takes the target code.
UnitValue ConvertTo(UnitValue u, std::uint32_t target, int decimals = -1);
bool IsMassUnit(std::uint32_t code);
// The full name written into the instrument's sections ("Gal/Min", "Gal E1"); at most 255
// bytes.
std::string UnitName(std::uint32_t code);
// The long names of component i's rows, in table order.
std::vector<std::string> ComponentNames(std::uint32_t code, int i);
