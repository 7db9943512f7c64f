/*
 * Turns 32-bit unit codes into table rows, factors and names. A code is first matched to its kind
 * by the top byte, its unchosen components are filled with defaults, and each component byte then
 * selects a row; conversion is the ratio of two combined factors, and naming joins the short names
 * of the same rows. The installed mass-unit switch is the only mutable state and is consulted at
 * each volume-and-mass look-up, so the same code can give another factor or name once the switch
 * answers differently.
 */
#include "plugins/fixed/engineering_units.h"

#include <array>
#include <cmath>
#include <mutex>
#include <string_view>

#include "plugins/fixed/fixed_host.h"

namespace {

using namespace unit_code;

// Amounts in one cubic foot; the mass rows use the weight of that much water. Stored codes hold
// row numbers, so reordering rows would change the meaning of saved data.
constexpr std::array<UnitRow, 6> kVolumeMass = {{
    {7.48052, "Gallons", "Gal", false},
    {28.316, "Liters", "Ltr", false},
    {28316.0, "mliters", "ml", false},
    {28316.0, "grams", "g", true},
    {28.316, "Kg", "Kg", true},
    {62.426, "Lb", "Lb", true},
}};
// The volume rows must stay in front: without mass units the table is simply cut after this many
// rows.
constexpr std::size_t kVolumeRows = 3;

constexpr std::array<UnitRow, 9> kTime = {{
    {1.0, "Sec", "Sec", false},
    {1.0 / 60.0, "Min", "Min", false},
    {1.0 / 3600.0, "Hour", "Hour", false},
    {1.0 / 86400.0, "Day", "Day", false},
    {1000.0, "msec", "msec", false},
    {1000000.0, "usec", "usec", false},
    {1e9, "nsec", "nsec", false},
    {1e12, "psec", "psec", false},
    {6.6e10, "dtu", "dtu", false},
}};
// Rates use only the first four rows of kTime (Sec to Day), so those must stay first and in this
// order.
constexpr std::size_t kRateTimeRowCount = 4;

// Factors are reciprocals of the multiplier: counted in E2, 100 gallons are 1, hence 0.01.
constexpr std::array<UnitRow, 9> kMultiplier = {{
    {10.0, "E-1", "E-1", false},
    {1.0, "E0", "E0", false},
    {0.1, "E1", "E1", false},
    {0.01, "E2", "E2", false},
    {0.001, "E3", "E3", false},
    {0.0001, "E4", "E4", false},
    {1e-05, "E5", "E5", false},
    {1e-06, "E6", "E6", false},
    {100.0, "E-2", "E-2", false},
}};

constexpr std::array<UnitRow, 4> kLength = {{
    {1.0, "Feet", "Ft", false},
    {0.304801, "Meters", "M", false},
    {12.0, "inches", "in", false},
    {304.801, "mm", "mm", false},
}};

constexpr std::array<UnitRow, 2> kMass = {{{1.0, "Lb", "Lb", false}, {1.0, "Kg", "Kg", false}}};

constexpr std::array<UnitRow, 3> kEnergy = {{
    {1.0, "BTU", "BTU", false},
    {1.0, "JOULES", "KJ", false},
    {1.0, "KCAL", "KCAL", false},
}};

enum class Table {
  kNone,
  kVolumeMassRows,
  kRateTimeRows,
  kMultiplierRows,
  kLengthRows,
  kTimeRows,
  kMassRows,
  kEnergyRows
};

// Describes one kind of quantity. The defaults are zero-based rows, unlike the one-based bytes in
// a code: flow's {0, 1} means Gal/Min and fills 0x12000000 to 0x12000201.
struct Kind {
  std::uint32_t kind;
  Table tables[2];
  int defaults[2];
  const char* separator;
};

constexpr std::array<Kind, 7> kKinds = {{
    {kFlowKind, {Table::kVolumeMassRows, Table::kRateTimeRows}, {0, 1}, "/"},
    {kTotalizerKind, {Table::kVolumeMassRows, Table::kMultiplierRows}, {0, 2}, " "},
    {kVelocityKind, {Table::kLengthRows, Table::kRateTimeRows}, {0, 0}, "/"},
    {kLengthKind, {Table::kLengthRows, Table::kNone}, {0, 0}, ""},
    {kTimeKind, {Table::kTimeRows, Table::kNone}, {0, 0}, ""},
    {kMassKind, {Table::kMassRows, Table::kNone}, {0, 0}, ""},
    {kEnergyKind, {Table::kEnergyRows, Table::kNone}, {0, 0}, ""},
}};

const Kind* KindOf(std::uint32_t code) {
  for (const Kind& k : kKinds)
    if (k.kind == (code & kKindMask)) return &k;
  return nullptr;
}

std::mutex switchMutex;
MassUnitSwitch massSwitch;

bool MassUnitsOffered() {
  // The switch is copied under the lock but called after releasing it, so a callback that itself
  // installs a switch does not deadlock.
  MassUnitSwitch current;
  {
    std::lock_guard lock(switchMutex);
    current = massSwitch;
  }
  return current ? current() : HostFeatures().enableMassUnits != 0;
}

std::span<const UnitRow> TableRows(Table table) {
  switch (table) {
    case Table::kVolumeMassRows:
      return MassUnitsOffered() ? std::span<const UnitRow>(kVolumeMass)
                                : std::span<const UnitRow>(kVolumeMass.data(), kVolumeRows);
    case Table::kRateTimeRows: return std::span<const UnitRow>(kTime.data(), kRateTimeRowCount);
    case Table::kMultiplierRows: return kMultiplier;
    case Table::kLengthRows: return kLength;
    case Table::kTimeRows: return kTime;
    case Table::kMassRows: return kMass;
    case Table::kEnergyRows: return kEnergy;
    case Table::kNone: break;
  }
  return {};
}

// The valid row of component i of a default-filled code, or null.
const UnitRow* ValidRow(std::uint32_t filled, int i) {
  // Null covers an unchosen component as well as a row past the end, for example Lb while mass
  // units are off. Callers skip such a component.
  const std::span<const UnitRow> rows = ComponentTable(filled, i);
  const int index = ComponentIndex(filled, i);
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return nullptr;
  return &rows[static_cast<std::size_t>(index)];
}

}  // namespace

MassUnitSwitch SetMassUnitSwitch(MassUnitSwitch source) {
  std::lock_guard lock(switchMutex);
  std::swap(massSwitch, source);
  return source;
}

int ComponentCount(std::uint32_t code) {
  const Kind* kind = KindOf(code);
  if (!kind) return 0;
  return kind->tables[1] == Table::kNone ? 1 : 2;
}

int ComponentIndex(std::uint32_t code, int i) {
  if (i < 0 || i > 1) return -1;
  // Example: 0x12000201 has 2 in byte 1, so component 1 is row 1, Min.
  return static_cast<int>((code >> (8 * i)) & 0xFF) - 1;
}

std::uint32_t SetComponentIndex(std::uint32_t code, int i, int index) {
  if (i < 0 || i > 1) return code;
  const unsigned shift = 8u * static_cast<unsigned>(i);
  // Index -1 stores 0, which marks the component as unchosen. Only the low 8 bits of index + 1 are
  // kept, so 255 would also store 0.
  return (code & ~(0xFFu << shift)) | ((static_cast<std::uint32_t>(index + 1) & 0xFF) << shift);
}

std::uint32_t UnitCode(std::uint32_t code) {
  const Kind* kind = KindOf(code);
  if (!kind) return code;
  for (int i = 0; i < ComponentCount(code); ++i) {
    // Only a zero byte is filled; a byte beyond the table stays as it is. The top byte never
    // changes here, so the kind found above remains right.
    if (ComponentIndex(code, i) < 0) code = SetComponentIndex(code, i, kind->defaults[i]);
  }
  return code;
}

std::span<const UnitRow> ComponentTable(std::uint32_t code, int i) {
  const Kind* kind = KindOf(code);
  if (!kind || i < 0 || i >= ComponentCount(code)) return {};
  return TableRows(kind->tables[i]);
}

double Factor(std::uint32_t code) {
  const std::uint32_t filled = UnitCode(code);
  double factor = 1.0;
  for (int i = 0; i < ComponentCount(filled); ++i) {
    const UnitRow* row = ValidRow(filled, i);
    if (!row) continue;
    // Flow's kind byte 0x12 has bit 1 set, so time divides: Gal/Min is 7.48052 / (1/60), about
    // 448.83 per cubic foot per second. The totalizer's 0x20 has neither low bit set, so both
    // components multiply.
    const bool divides = ((filled >> 24) >> i) & 1u;
    factor = divides ? factor / row->factor : factor * row->factor;
  }
  return factor;
}

UnitValue ConvertTo(UnitValue u, std::uint32_t target, int decimals) {
  if (u.code == 0) {
    u.code = target;
  } else if (u.code != target) {
    // Example: 1 Gal/Sec to Gal/Min is 448.83 / 7.48052 = 60. Equal codes skip this step and keep
    // the value exactly.
    const double ratio = Factor(target) / Factor(u.code);
    u.value = static_cast<float>(static_cast<double>(u.value) * ratio);
    u.code = target;
  }
  if (decimals >= 0 && std::isfinite(u.value)) {
    int p = 1;
    for (int n = 0; n < decimals && n < 9; ++n) p *= 10;
    // Only the fraction is scaled, so with at most 9 decimals the product fits an int however
    // large the value is. Flooring makes halves go upward for negative values too: -1.25 at one
    // decimal is -2 + 0.8 = -1.2.
    const float whole = std::floor(u.value);
    const float fraction = u.value - whole;
    const auto k = static_cast<int>(static_cast<double>(fraction) * p + 0.5);
    u.value = whole + static_cast<float>(k) / static_cast<float>(p);
  }
  return u;
}

bool IsMassUnit(std::uint32_t code) {
  const std::uint32_t filled = UnitCode(code);
  // The mass flag is set only in the volume-and-mass table, so codes of the separate mass kind
  // answer false, as does a Lb flow while mass units are off.
  for (int i = 0; i < ComponentCount(filled); ++i) {
    const UnitRow* row = ValidRow(filled, i);
    if (row && row->mass) return true;
  }
  return false;
}

std::string UnitName(std::uint32_t code) {
  static constexpr std::size_t kLimit = 255;  // the name buffer holds 256 bytes with its terminator
  const std::uint32_t filled = UnitCode(code);
  const Kind* kind = KindOf(filled);
  std::string_view separator = kind ? kind->separator : "";
  std::string name;
  auto append = [&name](std::string_view piece) {
    name.append(piece.substr(0, kLimit - std::min(kLimit, name.size())));
  };
  for (int i = 0; i < ComponentCount(filled); ++i) {
    const UnitRow* row = ValidRow(filled, i);
    if (!row) continue;
    const std::string_view shortName = row->shortName;
    // E0 multiplies by 1 and adds no text; the blank left after "Gal" is removed at the end.
    if (shortName == "E0") continue;
    if (shortName == "E-1") {
      append("{1}");
    } else if (shortName == "E-2") {
      append("{2}");
    } else {
      append(shortName);
      append(separator);
      // The separator is used once, after the first short name, so "Gal/Min" does not end in a
      // slash.
      separator = "";
    }
  }
  if (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::vector<std::string> ComponentNames(std::uint32_t code, int i) {
  std::vector<std::string> names;
  for (const UnitRow& row : ComponentTable(code, i)) names.emplace_back(row.longName);
  return names;
}
