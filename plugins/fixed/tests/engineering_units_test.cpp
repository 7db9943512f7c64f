/*
 * Exercises the coded engineering units: conversion, rounding, names, and the component tables
 * behind a code. A code carries its kind in the high bytes and one-based choices for its
 * components in the low bytes, where 0 means not chosen. The mass rows depend on a switch shared
 * by the whole program, so the tests that rely on it pin it through a scope object first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/fixed/engineering_units.h"

namespace {

using namespace unit_code;

// Sets the program-wide mass switch for one block and puts the earlier one back, so that no test
// passes its setting on to the next. Scopes must end in reverse order of creation, which block
// scope ensures.
class MassSwitchScope {
 public:
  explicit MassSwitchScope(bool on) : previous_(SetMassUnitSwitch([on] { return on; })) {}
  ~MassSwitchScope() { SetMassUnitSwitch(previous_); }

 private:
  MassUnitSwitch previous_;
};

}  // namespace

TEST(EngineeringUnits, ConversionsAndRoundTrips) {
  MassSwitchScope off(false);
  struct Case {
    std::uint32_t from;
    float value;
    std::uint32_t to;
    double expected;
  };
  // Expected lengths follow from 0.304801 metres to the foot: 10 in / 12 * 304.801 = 254.0008 mm,
  // not 254 exactly.
  const Case cases[] = {
      {kGallonsPerSecond, 1.0f, 0x12000201, 60.0},
      {kGallonsPerSecond, 1.0f, kLitresPerSecond, 28.316 / 7.48052},
      {kInches, 10.0f, kMillimetres, 254.0008},
      {kInches, 12.0f, 0x40000001, 1.0},
      {kFeetPerSecond, 1.0f, kMetresPerSecond, 0.304801},
      {0x12000000, 1.0f, 0x12000201, 1.0},  // unchosen components take Gal/Min
      {0x20000201, 1.0f, 0x20000301, 0.1},  // one gallon is a tenth of a ten-gallon count
      {0x60000001, 3.0f, 0x60000002, 3.0},  // Lb and Kg are one factor
      {0x70000001, 3.0f, 0x70000003, 3.0},
      {0, 7.5f, kInches, 7.5},  // no unit: takes the code, keeps the number
  };
  for (const Case& c : cases) {
    const UnitValue converted = ConvertTo({c.from, c.value}, c.to);
    EXPECT_EQ(converted.code, c.to) << std::hex << c.from << " -> " << c.to;
    EXPECT_NEAR(converted.value, c.expected, std::abs(c.expected) * 1e-6)
        << std::hex << c.from << " -> " << c.to;
    // A value without a unit cannot make the round trip, since it took the target code without
    // being scaled.
    if (c.from != 0) {
      const UnitValue back = ConvertTo(converted, c.from);
      EXPECT_NEAR(back.value, c.value, std::abs(c.value) * 1e-6) << std::hex << c.from;
    }
  }
}

TEST(EngineeringUnits, RoundingHalfUpAlsoBelowZero) {
  struct Case {
    float value;
    int decimals;
    float expected;
  };
  // Halves go towards plus infinity: -1.25 becomes -12.5, plus 0.5 is -12, so -1.2 and not -1.3.
  // Negative decimals switch rounding off.
  for (const Case& c : {Case{2.349f, 2, 2.35f}, Case{2.349f, 0, 2.0f}, Case{2.349f, -1, 2.349f},
                        Case{-1.25f, 1, -1.2f}, Case{0.125f, 2, 0.13f}}) {
    // Source and target unit are equal, so rounding is all that can change the value.
    EXPECT_FLOAT_EQ(ConvertTo({kInches, c.value}, kInches, c.decimals).value, c.expected)
        << c.value << " to " << c.decimals;
  }
}

TEST(EngineeringUnits, FullNames) {
  MassSwitchScope off(false);
  struct Case {
    std::uint32_t code;
    const char* name;
  };
  // Components left at 0 are named by their defaults: 0x12000000 reads "Gal/Min" and 0x20000000
  // reads "Gal E1". A kind that is not known gives an empty name.
  for (const Case& c :
       {Case{0x12000201, "Gal/Min"}, Case{0x12000102, "Ltr/Sec"}, Case{0x20000201, "Gal"},
        Case{0x20000301, "Gal E1"}, Case{0x20000101, "Gal {1}"}, Case{0x20000901, "Gal {2}"},
        Case{0x32000101, "Ft/Sec"}, Case{0x40000003, "in"}, Case{0x12000000, "Gal/Min"},
        Case{0x20000000, "Gal E1"}, Case{0x50000009, "dtu"}, Case{0x7F000000, ""}}) {
    EXPECT_EQ(UnitName(c.code), c.name) << std::hex << c.code;
  }
}

TEST(EngineeringUnits, MassRowsFollowTheProgramSwitch) {
  // The low byte 4 picks the fourth row of the first component, which exists only while the mass
  // rows are on; the next byte, 2, picks minutes.
  const std::uint32_t gramsPerMinute = 0x12000204;
  {
    MassSwitchScope off(false);
    EXPECT_EQ(ComponentTable(gramsPerMinute, 0).size(), 3u);
    EXPECT_FALSE(IsMassUnit(gramsPerMinute));
    EXPECT_DOUBLE_EQ(Factor(gramsPerMinute), 60.0);  // the volume part counts 1
    EXPECT_EQ(UnitName(gramsPerMinute), "Min/");     // the separator follows the first name given
  }
  MassSwitchScope on(true);
  EXPECT_EQ(ComponentTable(gramsPerMinute, 0).size(), 6u);
  EXPECT_TRUE(IsMassUnit(gramsPerMinute));
  EXPECT_EQ(UnitName(gramsPerMinute), "g/Min");
  // With the switch on, a volume unit still does not count as mass.
  EXPECT_FALSE(IsMassUnit(0x12000201));
}

TEST(EngineeringUnits, ComponentsOfACode) {
  MassSwitchScope off(false);
  EXPECT_EQ(ComponentCount(0x12000000), 2);
  EXPECT_EQ(ComponentCount(kInches), 1);
  EXPECT_EQ(ComponentCount(0x01000000), 0);
  EXPECT_EQ(ComponentIndex(0x12000000, 0), -1);
  EXPECT_EQ(UnitCode(0x12000000), 0x12000201u);
  EXPECT_EQ(UnitCode(0x20000000), 0x20000301u);
  // The index passed in is zero-based and the stored one is one-based, so index 3 is written as 4
  // in the second byte.
  EXPECT_EQ(SetComponentIndex(0x12000201, 1, 3), 0x12000401u);
  EXPECT_EQ(ComponentNames(0x12000201, 1), (std::vector<std::string>{"Sec", "Min", "Hour", "Day"}));
  EXPECT_EQ(ComponentNames(0x20000201, 1).size(), 9u);
  EXPECT_TRUE(ComponentNames(kInches, 1).empty());
}
