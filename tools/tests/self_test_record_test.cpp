/*
 * Checks how a raw self test record is turned into rows of test, pin, function, comment and
 * verdict, and that the separate failure count agrees with those rows. The tests start from a
 * record in which everything passes and change one field, so a failing row can be traced to that
 * field. Four rows are there for every record; the flags decide whether the loopback and digital
 * pin rows follow and whether the signal strength is judged.
 */
#include "tools/self_test_record.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "platform/byte_codec.h"

namespace {

// A record whose every test passes: extended results and a performance result present,
// each pattern i drives group A to bit 0 of i and group B to bit 1 of i.
struct Record {
  std::array<std::uint8_t, kSelfTestRecordBytes> bytes{};

  static constexpr std::uint16_t kGroupA = 0xAA5C;  // bits 2 3 4 6 9 11 13 15
  // The groups share no bit, and bit 8 belongs to neither. Their 8 and 7 pins and one driver for
  // each group make the 17 digital rows.
  static constexpr std::uint16_t kGroupB = 0x54A3;  // bits 0 1 5 7 10 12 14

  Record() {
    Flags(kSelfTestExtended | kSelfTestPerformance);
    // The four patterns are all low, group A high, group B high and both high, so each group is
    // seen at both levels with the other group at either level.
    for (unsigned i = 0; i < 4; ++i)
      Pattern(i, static_cast<std::uint16_t>(((i & 1) ? kGroupA : 0) | ((i & 2) ? kGroupB : 0)));
    // One count inside the allowed range of each PWM output, in order: about 24, 44, 71 and 85
    // percent of 4095.
    const std::array<std::uint16_t, 4> good = {1000, 1800, 2900, 3500};
    for (unsigned i = 0; i < 4; ++i) Loopback(i, good[i]);
    Strength(50.0f, 20.0f);
  }
  // These setters overwrite one field of the passing record each, so a test can break a single
  // thing. Strength writes its value together with the limit it is judged by.
  void Flags(std::uint16_t flags) { platform::WriteLe16(bytes, 4, flags); }
  void Pattern(unsigned i, std::uint16_t levels) { platform::WriteLe16(bytes, 6 + 2 * i, levels); }
  void Loopback(unsigned i, std::uint16_t count) { platform::WriteLe16(bytes, 14 + 2 * i, count); }
  void Strength(float strength, float limit) {
    platform::WriteLeFloat(bytes, 24, strength);
    platform::WriteLeFloat(bytes, 28, limit);
  }
};

// Digital rows all carry the test name PIO and would overwrite each other in the map, so they are
// keyed by their function; other rows are keyed by test name.
std::map<std::string, SelfTestRow> ByName(const std::vector<SelfTestRow>& rows) {
  std::map<std::string, SelfTestRow> named;
  for (const SelfTestRow& row : rows) named[row.test == "PIO" ? row.function : row.test] = row;
  return named;
}

TEST(SelfTestRecord, GoodRecordPassesEveryRowInOrder) {
  const Record record;
  const std::vector<SelfTestRow> rows = EvaluateSelfTest(record.bytes);
  // Four general rows, four PWM loopbacks and 17 digital pins. The fixed indexes below rely on
  // this order.
  ASSERT_EQ(rows.size(), 4u + 4u + 17u);
  EXPECT_EQ(rows[0].test, "Sig Strength");
  EXPECT_EQ(rows[0].comments, "Sig Str = 50.0 (Expected Min = 20.0)");
  EXPECT_EQ(rows[1].test, "OTP Memory");
  EXPECT_EQ(rows[2].test, "Serial Flash");
  EXPECT_EQ(rows[3].test, "Serial Number");
  EXPECT_EQ(rows[4].test, "Pwm1");
  EXPECT_EQ(rows[4].pin, "20/38");
  EXPECT_EQ(rows[4].function, "PWM0/ADC1");
  // 1000 of 4095 counts is 24.4 percent, shown as a whole number.
  EXPECT_EQ(rows[4].comments, "A/D Value = 24 (Expected Range = 10-45)");
  EXPECT_EQ(rows[8].pin, "1");
  EXPECT_EQ(rows[8].function, "GPIOF7");
  EXPECT_EQ(rows[23].pin, "34");
  EXPECT_EQ(rows[24].function, "GPIOE2");
  for (const SelfTestRow& row : rows) EXPECT_TRUE(row.pass) << row.test << " " << row.function;
  EXPECT_EQ(CountSelfTestFailures(record.bytes), 0);
}

TEST(SelfTestRecord, WithoutExtendedOrPerformanceResults) {
  Record record;
  // With no flags the loopback and digital rows disappear. The signal strength row stays, and as
  // it was not tested it counts as passed.
  record.Flags(0);
  const std::vector<SelfTestRow> rows = EvaluateSelfTest(record.bytes);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].comments, "Not Tested");
  EXPECT_TRUE(rows[0].pass);
  EXPECT_EQ(CountSelfTestFailures(record.bytes), 0);
  // A short or empty record reads as zeros: the same four passing rows.
  EXPECT_EQ(EvaluateSelfTest({}), rows);
}

TEST(SelfTestRecord, SignalStrengthCasesAndFlags) {
  // alsoFailing names the rows that must fail besides the signal strength.
  struct Case {
    float strength;
    float limit;
    std::uint16_t extraFlags;
    bool strengthPass;
    const char* comment;
    std::vector<std::string> alsoFailing;
  };
  // Exactly -1, -2 and -3 are codes with texts of their own, while -2.5 is an ordinary reading
  // below the limit. A negative limit turns the check round: -30 means at most 30. Both limits
  // themselves pass.
  const std::vector<Case> cases = {
      {-1.0f, 20, 0, false, "Sig Str = A/D below expected min", {}},
      {-2.0f, 20, 0, false, "Sig Str = A/D Offset Error", {}},
      {-3.0f, 20, 0, false, "Not tested (Module fatal error)", {"Serial Flash"}},
      {-2.5f, 20, 0, false, "Sig Str = -2.5 (Expected Min = 20.0)", {}},
      {19.9f, 20, 0, false, "Sig Str = 19.9 (Expected Min = 20.0)", {}},
      {20.0f, 20, 0, true, "Sig Str = 20.0 (Expected Min = 20.0)", {}},
      {30.0f, -30, 0, true, "Sig Str = 30.0 (Expected Max = 30.0)", {}},
      {30.5f, -30, 0, false, "Sig Str = 30.5 (Expected Max = 30.0)", {}},
      {50, 20, kSelfTestOtpFailed, true, "Sig Str = 50.0 (Expected Min = 20.0)", {"OTP Memory"}},
      {50,
       20,
       kSelfTestSerialFailed,
       true,
       "Sig Str = 50.0 (Expected Min = 20.0)",
       {"Serial Number"}},
  };
  for (const Case& c : cases) {
    Record record;
    record.Flags(kSelfTestExtended | kSelfTestPerformance | c.extraFlags);
    record.Strength(c.strength, c.limit);
    const auto rows = ByName(EvaluateSelfTest(record.bytes));
    EXPECT_EQ(rows.at("Sig Strength").pass, c.strengthPass) << c.comment;
    EXPECT_EQ(rows.at("Sig Strength").comments, c.comment);
    for (const std::string& name : c.alsoFailing) EXPECT_FALSE(rows.at(name).pass) << name;
    // The count is the rows named plus the strength row if it fails: -3 gives 2, as it fails the
    // serial flash too.
    EXPECT_EQ(CountSelfTestFailures(record.bytes),
              static_cast<int>(c.alsoFailing.size()) + (c.strengthPass ? 0 : 1))
        << c.comment;
  }

  // A mismatch has its own flag and its own text, apart from the flag for a failed serial number.
  Record mismatch;
  mismatch.Flags(kSelfTestExtended | kSelfTestPerformance | kSelfTestSerialMismatch);
  EXPECT_EQ(ByName(EvaluateSelfTest(mismatch.bytes)).at("Serial Number").comments,
            "Serial Number Mismatch");
}

TEST(SelfTestRecord, LoopbackRangesIncludeBothEnds) {
  // The upper ends lie between two counts: 85 percent is 3480.75 and 95 percent 3890.25, so the
  // lower count passes and the next one fails. 20 percent is exactly 819 and passes.
  struct Case {
    unsigned output;
    std::uint16_t count;
    bool pass;
  };
  // 1842 is 44.98 % of full scale, 1843 45.01 %; 4095 x 10 % = 409.5.
  for (const Case& c :
       {Case{0, 1842, true}, Case{0, 1843, false}, Case{0, 410, true}, Case{0, 409, false},
        Case{1, 819, true}, Case{1, 818, false}, Case{2, 3480, true}, Case{2, 3481, false},
        Case{3, 3890, true}, Case{3, 3891, false}}) {
    Record record;
    record.Loopback(c.output, c.count);
    const std::vector<SelfTestRow> rows = EvaluateSelfTest(record.bytes);
    // The loopback rows start after the four general ones.
    EXPECT_EQ(rows[4 + c.output].pass, c.pass) << "Pwm" << c.output + 1 << " " << c.count;
    EXPECT_EQ(CountSelfTestFailures(record.bytes), c.pass ? 0 : 1);
  }
}

TEST(SelfTestRecord, DigitalPinsAndTheirDrivers) {
  // Group A wrong in pattern 1 only: all eight A pins and their driver GPIOE0 fail.
  Record groupA;
  // Pattern 1 should show group A high and group B low. All low is wrong for A and still right for
  // B, which is why GPIOE2 passes below.
  groupA.Pattern(1, 0);
  auto rows = ByName(EvaluateSelfTest(groupA.bytes));
  for (const char* name :
       {"GPIOF6", "GPIOG4", "GPIOA5", "GPIOA3", "GPIOF2", "GPIOF3", "GPIOA7", "GPIOA1", "GPIOE0"})
    EXPECT_FALSE(rows.at(name).pass) << name;
  EXPECT_TRUE(rows.at("GPIOE2").pass);
  EXPECT_EQ(CountSelfTestFailures(groupA.bytes), 9);

  // Group B stuck high in pattern 0: seven B pins and GPIOE2.
  Record groupB;
  // Pattern 0 should be all low, so a pin that stays high is caught here.
  groupB.Pattern(0, Record::kGroupB);
  EXPECT_EQ(CountSelfTestFailures(groupB.bytes), 8);
  EXPECT_FALSE(ByName(EvaluateSelfTest(groupB.bytes)).at("GPIOE2").pass);

  // One pin wrong in one pattern fails only that pin.
  Record one;
  // Bit 15 is GPIOA7. The other seven pins of group A followed their driver in this pattern, so
  // the driver itself is not blamed.
  one.Pattern(3, static_cast<std::uint16_t>(Record::kGroupA | Record::kGroupB) & ~0x8000);
  rows = ByName(EvaluateSelfTest(one.bytes));
  EXPECT_FALSE(rows.at("GPIOA7").pass);
  EXPECT_EQ(rows.at("GPIOA7").pin, "16");
  EXPECT_TRUE(rows.at("GPIOE0").pass);
  EXPECT_EQ(CountSelfTestFailures(one.bytes), 1);
}

}  // namespace
