#include "tools/self_test_record.h"

#include <algorithm>
#include <array>

#include "comm/quorin_file_mgr.h"
#include "platform/byte_codec.h"
#include "platform/text.h"

namespace {

enum class PinGroup { kA, kB, kDrivesA, kDrivesB };

struct DigitalPin {
  int pin;
  const char* name;
  PinGroup group;
  int bit;  // in the pattern word; -1 for the drive pins
};

// In ascending pin number, the order of the rows.
constexpr std::array<DigitalPin, 17> kPins = {{
    {1, "GPIOF7", PinGroup::kB, 7},
    {2, "GPIOF6", PinGroup::kA, 6},
    {3, "GPIOG5", PinGroup::kB, 5},
    {4, "GPIOG4", PinGroup::kA, 4},
    {8, "GPIOA5", PinGroup::kA, 13},
    {9, "GPIOA3", PinGroup::kA, 11},
    {10, "GPIOA4", PinGroup::kB, 12},
    {11, "GPIOA2", PinGroup::kB, 10},
    {12, "GPIOF2", PinGroup::kA, 2},
    {13, "GPIOF3", PinGroup::kA, 3},
    {14, "GPIOF0", PinGroup::kB, 0},
    {15, "GPIOF1", PinGroup::kB, 1},
    {16, "GPIOA7", PinGroup::kA, 15},
    {17, "GPIOA6", PinGroup::kB, 14},
    {19, "GPIOA1", PinGroup::kA, 9},
    {34, "GPIOE0", PinGroup::kDrivesA, -1},
    {36, "GPIOE2", PinGroup::kDrivesB, -1},
}};

struct LoopbackRange {
  double low;
  double high;
};
constexpr std::array<LoopbackRange, 4> kLoopbackRanges = {{{10, 45}, {20, 65}, {55, 85}, {65, 95}}};

constexpr float kCodeBelowMinimum = -1.0f;
constexpr float kCodeOffsetError = -2.0f;
constexpr float kCodeFatalError = -3.0f;

// A row whose test passed; Failed: one whose test failed.
SelfTestRow Passed(std::string test, std::string comments = {}) {
  SelfTestRow row;
  row.test = std::move(test);
  row.comments = std::move(comments);
  return row;
}
SelfTestRow Failed(std::string test, std::string comments = {}) {
  SelfTestRow row = Passed(std::move(test), std::move(comments));
  row.pass = false;
  return row;
}
// A row with the verdict the record gives.
SelfTestRow Row(std::string test, bool pass, std::string comments = {}) {
  SelfTestRow row = Passed(std::move(test), std::move(comments));
  row.pass = pass;
  return row;
}

std::string Fixed(double value, int decimals) { return platform::FormatFixed(value, decimals); }

}  // namespace

std::vector<SelfTestRow> EvaluateSelfTest(std::span<const std::uint8_t> record) {
  const std::uint16_t flags = platform::ReadLe16(record, mfc_test_data::kFlags);
  std::vector<SelfTestRow> rows;

  bool fatal = false;
  if (flags & kSelfTestPerformance) {
    const float strength = platform::ReadLeFloat(record, mfc_test_data::kSignalStrength);
    const float limit = platform::ReadLeFloat(record, mfc_test_data::kLimit);
    if (strength == kCodeBelowMinimum) {
      rows.push_back(Failed("Sig Strength", "Sig Str = A/D below expected min"));
    } else if (strength == kCodeOffsetError) {
      rows.push_back(Failed("Sig Strength", "Sig Str = A/D Offset Error"));
    } else if (strength == kCodeFatalError) {
      fatal = true;
      rows.push_back(Failed("Sig Strength", "Not tested (Module fatal error)"));
    } else if (limit < 0) {
      rows.push_back(
          Row("Sig Strength", strength <= -limit,
              "Sig Str = " + Fixed(strength, 1) + " (Expected Max = " + Fixed(-limit, 1) + ")"));
    } else {
      rows.push_back(
          Row("Sig Strength", strength >= limit,
              "Sig Str = " + Fixed(strength, 1) + " (Expected Min = " + Fixed(limit, 1) + ")"));
    }
  } else {
    rows.push_back(Passed("Sig Strength", "Not Tested"));
  }

  rows.push_back(Row("OTP Memory", (flags & kSelfTestOtpFailed) == 0));
  rows.push_back(Row("Serial Flash", !fatal));
  if (flags & kSelfTestSerialMismatch) {
    rows.push_back(Failed("Serial Number", "Serial Number Mismatch"));
  } else {
    rows.push_back(Row("Serial Number", (flags & kSelfTestSerialFailed) == 0));
  }

  if ((flags & kSelfTestExtended) == 0) return rows;

  for (std::size_t n = 0; n < kLoopbackRanges.size(); ++n) {
    const double value =
        platform::ReadLe16(record, mfc_test_data::kLoopbacks + 2 * n) * 100.0 / 4095.0;
    const LoopbackRange range = kLoopbackRanges[n];
    SelfTestRow row =
        Row("Pwm" + std::to_string(n + 1), value >= range.low && value <= range.high,
            "A/D Value = " + Fixed(value, 0) + " (Expected Range = " + Fixed(range.low, 0) + "-" +
                Fixed(range.high, 0) + ")");
    row.pin = "20/38";
    row.function = "PWM0/ADC1";
    rows.push_back(std::move(row));
  }

  std::array<bool, kPins.size()> failed{};
  for (unsigned pattern = 0; pattern < 4; ++pattern) {
    const std::uint16_t levels =
        platform::ReadLe16(record, mfc_test_data::kPinPatterns + 2 * pattern);
    for (std::size_t i = 0; i < kPins.size(); ++i) {
      const DigitalPin& pin = kPins[i];
      if (pin.bit < 0) continue;
      const bool expected = pin.group == PinGroup::kA ? (pattern & 1) != 0 : (pattern & 2) != 0;
      if ((((levels >> pin.bit) & 1) != 0) != expected) failed[i] = true;
    }
  }
  // A drive pin fails when every pin it drives failed.
  for (PinGroup group : {PinGroup::kA, PinGroup::kB}) {
    bool all = true;
    for (std::size_t i = 0; i < kPins.size(); ++i)
      if (kPins[i].group == group && !failed[i]) all = false;
    const PinGroup drive = group == PinGroup::kA ? PinGroup::kDrivesA : PinGroup::kDrivesB;
    for (std::size_t i = 0; i < kPins.size(); ++i)
      if (kPins[i].group == drive) failed[i] = all;
  }
  for (std::size_t i = 0; i < kPins.size(); ++i) {
    SelfTestRow row = Row("PIO", !failed[i]);
    row.pin = std::to_string(kPins[i].pin);
    row.function = kPins[i].name;
    rows.push_back(std::move(row));
  }
  return rows;
}

int CountSelfTestFailures(std::span<const std::uint8_t> record) {
  const std::vector<SelfTestRow> rows = EvaluateSelfTest(record);
  return static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [](const SelfTestRow& row) { return !row.pass; }));
}

bool ReadSelfTestRecord(CQuorinFileMgr& files, std::uint8_t* buffer, std::size_t length) {
  return files.ReadFileData(kSelfTestFileId, 1, kSelfTestRecordBytes, buffer, length);
}
