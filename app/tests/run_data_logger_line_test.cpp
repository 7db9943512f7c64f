// A day and a bit of run data from the simulated instrument, through the real serial path
// and the data object, into the logger on a fast clock: every reply moves the clock on by
// half an hour, so the rows cross midnight within seconds and land in one file per day.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "app/run_data_logger.h"
#include "platform/text.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "support/logger_test_support.h"
#include "views/run_data_format.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kComPort = 231;
constexpr auto kStep = 30min;

// Hands each reply to the logger and then moves the clock on, until the end time.
class FastDayServices : public ITargetDataServices {
 public:
  FastDayServices(CRunDataLogger& logger, FakeTime& time, std::chrono::system_clock::time_point end)
      : logger_(logger), time_(time), end_(end) {}
  void LogRunData(const UnitInfo& unit, std::span<const std::uint8_t> payload) override {
    if (time_.Now() >= end_) return;
    logger_.LogRunData(unit, payload);
    time_.Advance(kStep);
  }

 private:
  CRunDataLogger& logger_;
  FakeTime& time_;
  std::chrono::system_clock::time_point end_;
};

// The rows an independent CSV reader finds, or -1 when a row has not the header's ten
// columns.
int RowsOfTenColumns(const fs::path& file) {
  const std::string command =
      "/usr/bin/python3 -c 'import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline=\"\")))\n"
      "print(len(rows) if rows and all(len(r)==len(rows[0])==10 for r in rows) else -1)' '" +
      file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -2;
  int rows = -3;
  if (std::fscanf(pipe, "%d", &rows) != 1) rows = -3;
  ::pclose(pipe);
  return rows;
}

TEST(RunDataLoggerLineTest, ADayFromTheInstrumentGivesOneFilePerDayWithItsRows) {
  UseUtcAsLocalTime();
  TestFolder folder("run-data-logger-line-test");
  const fs::path logs = folder.Path() / "logs";
  fs::create_directory(logs);

  sim::RunData still;
  still.flow = 42.5f;
  still.deltaT = 2.5f;
  still.total = 123456;
  ConnectedInstrument link(kComPort);
  link.Instrument().SetRunDataLive(false, platform::Now());
  link.Instrument().SetRunData(still, platform::Now());

  FakeTime time(UtcTime(2010, 4, 1, 0, 0, 0));
  CRunDataLogger logger(time.monotonic, time, RunDataLoggerSources::FromDataObject());
  logger.SetSettings({1, logs.string(), 60, false});
  const auto end = UtcTime(2010, 4, 2, 0, 45, 0);
  TargetDataServicesScope services(std::make_shared<FastDayServices>(logger, time, end));

  ASSERT_TRUE(link.ConnectAndReadFiles());
  ASSERT_TRUE(link.DrainUntil([&] { return time.Now() >= end; }, 8s))
      << "the clock stands at " << (end - time.Now()) / 1min << " min before the end";

  // Rows at every half hour of 1 April, then 00:00 and 00:30 of 2 April.
  const fs::path firstDay = logs / "QuorinLog_00012345.2010_0401.csv";
  const fs::path secondDay = logs / "QuorinLog_00012345.2010_0402.csv";
  EXPECT_EQ(std::distance(fs::directory_iterator(logs), fs::directory_iterator()), 2);
  EXPECT_EQ(RowsOfTenColumns(firstDay), 1 + 48);
  EXPECT_EQ(RowsOfTenColumns(secondDay), 1 + 2);

  const std::string total = FormatTotal(still.total, TotalUnit::kOmitted);
  std::vector<std::string> times;
  for (const fs::path& file : {firstDay, secondDay}) {
    const std::vector<std::string> lines = FileLines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], kCsvLogHeader);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> fields = SplitFields(lines[i]);
      ASSERT_EQ(fields.size(), 10u) << lines[i];
      times.push_back(fields[0]);
      EXPECT_EQ(platform::ParseNumber<double>(fields[1]), 2.5) << lines[i];
      EXPECT_EQ(platform::ParseNumber<double>(fields[3]), 42.5) << lines[i];
      EXPECT_EQ(fields[8], total) << lines[i];
    }
  }
  ASSERT_EQ(times.size(), 50u);
  EXPECT_EQ(times.front(), "4/1/2010 0:0:0");
  EXPECT_EQ(times[1], "4/1/2010 0:30:0");
  EXPECT_EQ(times[47], "4/1/2010 23:30:0");
  EXPECT_EQ(times[48], "4/2/2010 0:0:0");
  EXPECT_EQ(times[49], "4/2/2010 0:30:0");
}

}  // namespace
