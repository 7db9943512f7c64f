// The set-point schedule against the simulated instrument: for each case a schedule goes
// into the instrument's file 14, the data object reads it over the line, and schedule
// checks at chosen local times must leave the instrument's register 5 as the case says.
#include "app/special_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "sim/file_store.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "support/logger_test_support.h"

namespace {

// Registered during static initialization, so it is in place before the first test runs.
// GoogleTest owns the object; the pointer itself is not used.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

using namespace std::chrono_literals;

constexpr int kComPort = 232;
// Differs from every value the windows below produce, so finding it again shows that the old set
// point was restored.
constexpr std::uint16_t kSetpointBefore = 1234;
constexpr std::size_t kSetpointRegister = CSpecialFeatures::kSetpointRegister;

// One schedule entry: the start in minutes after midnight (23:30 is 1410), the length in seconds,
// and the set point in the units of the range in file 15.
struct Window {
  int startMinute;
  int durationSeconds;
  double setpoint;
};

enum class Schedule : bool { kDisabled = false, kEnabled = true };

// Byte 6 is the enable flag; entries of 12 bytes follow from offset 8, so the second starts at 20.
// The 248 bytes have room for 20 entries, and unused ones stay zero, which gives them a duration
// of zero. Start and duration are 16-bit little-endian: 1410 is stored as 0x82, 0x05.
std::vector<std::uint8_t> SchedulePayload(const std::vector<Window>& windows, Schedule schedule) {
  std::vector<std::uint8_t> payload(248);
  payload[6] = schedule == Schedule::kEnabled ? 1 : 0;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    std::uint8_t* at = &payload[8 + 12 * i];
    at[0] = static_cast<std::uint8_t>(windows[i].startMinute);
    at[1] = static_cast<std::uint8_t>(windows[i].startMinute >> 8);
    at[2] = static_cast<std::uint8_t>(windows[i].durationSeconds);
    at[3] = static_cast<std::uint8_t>(windows[i].durationSeconds >> 8);
    // The double is copied bit for bit, so the NaN case reaches the instrument as NaN.
    const auto bits = std::bit_cast<std::uint64_t>(windows[i].setpoint);
    for (int b = 0; b < 8; ++b) at[4 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  }
  return payload;
}

// File 15 with one type-1 block of 18 words holding the range, then the end of the chain.
std::vector<std::uint8_t> CalcDataPayload(float upper, float lower) {
  std::vector<std::uint8_t> payload(40);
  payload[0] = 18;
  payload[2] = 1;
  // The upper end of the range comes first, at offset 24, and the lower end follows at 28, both as
  // little-endian floats.
  platform::WriteLe32(payload, 24, std::bit_cast<std::uint32_t>(upper));
  platform::WriteLe32(payload, 28, std::bit_cast<std::uint32_t>(lower));
  return payload;
}

struct Step {
  int hour;
  int minute;
  std::optional<int> written;  // what register 5 gets; nothing: no write at all
  bool disableFirst = false;   // the schedule is switched off before this check
};

struct ScheduleCase {
  const char* name;
  std::vector<Window> windows;
  std::vector<Step> steps;
  float upper = 100;
  float lower = 0;
};

// GoogleTest finds this overload by its name and prints the case's name instead of its raw bytes.
void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The range is scaled to 0..65535 and rounded: with 0 to 100, a set point of 25 gives 16383.75, so
// 16384, and 75 gives 49151. In the overlap case both windows cover 10:10, and the one listed
// first wins although it starts later. In the zero-duration case the fourth window would cover
// 10:10, but the third entry ends the list. After back-to-back windows the value restored is 1234,
// not the first window's 16384.
const ScheduleCase kCases[] = {
    {"AWindowFrom2330ForTwoHoursEndsAtMidnight",
     {{23 * 60 + 30, 7200, 50}},
     {{23, 45, 32768}, {0, 15, kSetpointBefore}}},
    {"TheEarlierOfTwoOverlappingWindowsWins",
     {{600, 3600, 25}, {570, 7200, 75}},
     {{10, 10, 16384}}},
    {"ADurationOfZeroInEntryThreeHidesTheEntriesAfterIt",
     {{60, 60, 10}, {120, 60, 20}, {0, 0, 99}, {600, 3600, 30}},
     {{10, 10, std::nullopt}}},
    {"DisablingTheScheduleInAWindowRestoresNothing",
     {{600, 3600, 25}},
     {{10, 10, 16384}, {11, 10, std::nullopt, true}}},
    {"ValuesOutsideTheRangeAreClamped",
     {{600, 600, -10}, {610, 600, 150}},
     {{10, 5, 0}, {10, 15, 65535}, {10, 30, kSetpointBefore}}},
    {"EqualRangeEndsWriteNothing", {{600, 600, 25}}, {{10, 5, std::nullopt}}, 50, 50},
    {"AValueThatIsNoNumberWritesNothing", {{600, 600, kNaN}}, {{10, 5, std::nullopt}}},
    {"BackToBackWindowsRestoreTheValueFromBeforeTheFirst",
     {{600, 600, 25}, {610, 600, 75}},
     {{10, 5, 16384}, {10, 15, 49151}, {10, 25, kSetpointBefore}}},
};

class SpecialFeaturesTest : public testing::Test {
 protected:
  // Makes the UTC times given to the fake clock count as local times, whatever the machine's time
  // zone.
  SpecialFeaturesTest() { UseUtcAsLocalTime(); }

  // Connects to an instrument holding this schedule and range, with the set point before.
  void Connect(const std::vector<Window>& windows, float upper, float lower) {
    link_ = std::make_unique<ConnectedInstrument>(kComPort);
    sim::Instrument& unit = link_->Instrument();
    // Both files and the register are set before connecting, because ConnectAndReadFiles fetches
    // what the instrument holds at that point.
    unit.InstallFile(14, sim::BuildFileRecord(14, 1, SchedulePayload(windows, Schedule::kEnabled)));
    unit.InstallFile(15, sim::BuildFileRecord(15, 2, CalcDataPayload(upper, lower)));
    unit.SetHoldingRegister(kSetpointRegister, kSetpointBefore);
    ASSERT_TRUE(link_->ConnectAndReadFiles());
    // The register must also have reached the data object, or the first check would not find there
    // the value to restore later.
    ASSERT_TRUE(link_->DrainUntil(
        [&] {
          return link_->Data().GetFileMgr()->GetRecord(14) &&
                 link_->Data().ReadHoldingRegister(kSetpointRegister) == kSetpointBefore;
        },
        5s));
  }

  // Changes the instrument and the data object together, so the next check sees the disabled
  // schedule without waiting for the file to be read again.
  void DisableSchedule(const std::vector<Window>& windows) {
    const auto record = sim::BuildFileRecord(14, 1, SchedulePayload(windows, Schedule::kDisabled));
    link_->Instrument().InstallFile(14, record);
    link_->Data().SetRecord(14, FileRecordFromBytes(record));
  }

  // Writes of register 5 the instrument has seen.
  std::size_t SetpointWrites() {
    // Byte 1 is the Modbus function, where 6 writes a single register, and bytes 2 and 3 are the
    // register address, high byte first.
    std::size_t writes = 0;
    for (const sim::TrafficRecord& record : link_->Simulator().Traffic())
      if (record.request.size() >= 4 && record.request[1] == 6 && record.request[2] == 0 &&
          record.request[3] == kSetpointRegister)
        ++writes;
    return writes;
  }

  void Check(CSpecialFeatures& schedule, const Step& step) {
    SCOPED_TRACE(std::to_string(step.hour) + ":" + std::to_string(step.minute));
    time_.SetNow(UtcTime(2010, 4, 1, step.hour, step.minute, 0));
    // The write count and the register are noted before the check runs, so that both outcomes
    // below are measured against them.
    const std::size_t writesBefore = SetpointWrites();
    const std::uint16_t before = link_->Instrument().HoldingRegister(kSetpointRegister);
    schedule.CheckSchedule();
    if (step.written) {
      // Also wait until the data object has read the value back: the next window's check
      // must find it there.
      EXPECT_TRUE(link_->DrainUntil(
          [&] {
            // The count must have grown too, since the register could already hold the expected
            // value without a new write.
            return link_->Instrument().HoldingRegister(kSetpointRegister) == *step.written &&
                   link_->Data().ReadHoldingRegister(kSetpointRegister) == *step.written &&
                   SetpointWrites() > writesBefore;
          },
          3s))
          << "register 5 holds " << link_->Instrument().HoldingRegister(kSetpointRegister);
    } else {
      // A write would have been queued before these polls.
      const std::size_t requests = link_->Simulator().RequestCount();
      // The absence of a write can't be waited for directly, so six more requests are let through,
      // giving a queued write its turn on the line.
      link_->Simulator().WaitForRequests(requests + 6, 3s);
      EXPECT_EQ(SetpointWrites(), writesBefore);
      EXPECT_EQ(link_->Instrument().HoldingRegister(kSetpointRegister), before);
    }
  }

  FakeTime time_{UtcTime(2010, 4, 1, 0, 0, 0)};
  std::unique_ptr<ConnectedInstrument> link_;
};

class ScheduleCaseTest : public SpecialFeaturesTest,
                         public testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleCaseTest, DrivesRegister5AsTheScheduleSays) {
  const ScheduleCase& c = GetParam();
  Connect(c.windows, c.upper, c.lower);
  // Without a worker the schedule is checked only when Check calls it. One object serves all steps
  // because it has to remember the set point from before the window. It is made before Check moves
  // time_, so it must follow later changes of that clock.
  CSpecialFeatures schedule(CSpecialFeatures::Setpoint::kFixed, time_);
  ASSERT_FALSE(schedule.HasWorker());
  for (const Step& step : c.steps) {
    if (step.disableFirst) DisableSchedule(c.windows);
    Check(schedule, step);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScheduleCase>& testInfo) {
                           // Becomes part of the test's name, so case names may hold only letters,
                           // digits and underscores and must be unique.
                           return std::string(testInfo.param.name);
                         });

// The worker applies the schedule on its own and ends promptly when the object goes.
TEST_F(SpecialFeaturesTest, TheWorkerRunsTheScheduleAndStopsWhenAsked) {
  Connect({{600, 3600, 25}}, 100, 0);
  // 10:10 is minute 610, inside the window from 600 to 660, and is set before the worker starts so
  // that its first look at the clock already falls there.
  time_.SetNow(UtcTime(2010, 4, 1, 10, 10, 0));
  auto schedule =
      std::make_unique<CSpecialFeatures>(CSpecialFeatures::Setpoint::kProgrammable, time_);
  ASSERT_TRUE(schedule->HasWorker());
  EXPECT_TRUE(link_->DrainUntil(
      [&] { return link_->Instrument().HoldingRegister(kSetpointRegister) == 16384; }, 3s));
  // Measured with the real clock, as time_ moves only when a test sets it. Destroying the object
  // has to end its worker within 2 s.
  const auto stopAsked = std::chrono::steady_clock::now();
  schedule.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stopAsked, 2s);
}

}  // namespace
