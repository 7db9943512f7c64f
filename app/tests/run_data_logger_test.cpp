// The run-data logger on a fake clock and a folder of the test's own: which replies become
// rows, what a row says, when the header and the maximum total are written, what happens
// when the folder cannot be written, the high-speed blocks, and the 32-bit tick wrap.
#include "app/run_data_logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <deque>
#include <fstream>
#include <thread>

#include "platform/paths.h"
#include "support/logger_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const UnitInfo kUnit = UnitWithSerial(0x0012ABCD);
constexpr char kCsvName[] = "QuorinLog_0012ABCD.2010_0401.csv";
constexpr char kHighSpeedName[] = "QuorinLog_0012ABCD.2010_0401.qhslog";

// Data block 1: sequence word at 14, maximum total at 16, set point at 20.
std::vector<std::uint8_t> MaxTotalBlock(std::uint16_t sequence, std::int32_t maxTotal,
                                        float setpoint) {
  // The size ends right after the set point, 20 + 4 bytes. The sequence is stored low byte first:
  // 0x0107 puts 07 at 14 and 01 at 15. A negative maximum total keeps its bit pattern, so -3 is
  // stored as 0xFFFFFFFD.
  std::vector<std::uint8_t> block(24);
  block[14] = static_cast<std::uint8_t>(sequence);
  block[15] = static_cast<std::uint8_t>(sequence >> 8);
  platform::WriteLe32(block, 16, static_cast<std::uint32_t>(maxTotal));
  platform::WriteLe32(block, 20, std::bit_cast<std::uint32_t>(setpoint));
  return block;
}

class RunDataLoggerTest : public testing::Test {
 protected:
  RunDataLoggerTest() {
    UseUtcAsLocalTime();
    RunDataLoggerSources sources;
    // Stands in for the data object: no block while the queue is empty, otherwise one block per
    // call. The last block is not removed and is repeated for as long as the logger asks.
    sources.maxTotalBlock = [this]() -> std::optional<std::vector<std::uint8_t>> {
      if (blocks_.empty()) return std::nullopt;
      std::vector<std::uint8_t> block = blocks_.front();
      if (blocks_.size() > 1) blocks_.pop_front();
      return block;
    };
    sources.formatTotal = [](std::int32_t total) { return std::to_string(total); };
    logger_ = std::make_unique<CRunDataLogger>(time_.monotonic, time_, std::move(sources));
  }

  enum class Speed : bool { kNormal = false, kHigh = true };
  // An empty directory means the test's own folder, so a test names one only when it wants rows
  // elsewhere.
  void Configure(std::int32_t interval, std::int32_t enable = 1, Speed speed = Speed::kNormal,
                 std::string directory = {}) {
    logger_->SetSettings({enable, directory.empty() ? folder_.Path().string() : directory, interval,
                          speed == Speed::kHigh});
  }

  // One reply every `step`, the first at the current time.
  void Replies(int count, std::chrono::microseconds step, const UnitInfo& unit = kUnit) {
    // The clock moves between replies and not after the last: three replies 250 ms apart leave it
    // 500 ms on. A second call therefore starts at the time of the previous reply unless the test
    // advances the clock itself.
    const auto payload = RunTimePayload();
    for (int i = 0; i < count; ++i) {
      if (i > 0) time_.Advance(step);
      logger_->LogRunData(unit, payload);
    }
  }

  // Reads the one file name made of kUnit's serial and 1 April 2010, so it suits tests that stay
  // with that unit and day.
  std::vector<std::string> CsvLines() { return FileLines(folder_.Path() / kCsvName); }

  // Members are destroyed in reverse order: the logger goes first, while the folder, the clock and
  // the block queue its callbacks use still exist.
  TestFolder folder_{"run-data-logger-test"};
  FakeTime time_{UtcTime(2010, 4, 1, 9, 5, 7, 250)};
  std::deque<std::vector<std::uint8_t>> blocks_;
  std::unique_ptr<CRunDataLogger> logger_;
};

// The string copy matters, because a later setlocale call may overwrite the text behind the
// returned pointer.
TEST_F(RunDataLoggerTest, IntervalZeroGivesARowPerReplyWithMillisecondsInTheClassicLocale) {
  // A German locale must not turn the decimal points of the file into commas.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the German locale is missing";
  Configure(0);
  Replies(3, 250ms);
  std::setlocale(LC_ALL, previous.c_str());

  // The trailing comma is the empty maximum total: the block queue is empty in this test, so the
  // tenth field has nothing to show.
  EXPECT_EQ(CsvLines(), (std::vector<std::string>{
                            kCsvLogHeader,
                            "4/1/2010 9:5:7.250,1.25,1.2,125,0,80.5,4921,78,1000,",
                            "4/1/2010 9:5:7.500,1.25,1.2,125,0,80.5,4921,78,1000,",
                            "4/1/2010 9:5:7.750,1.25,1.2,125,0,80.5,4921,78,1000,",
                        }));
  EXPECT_EQ(logger_->PendingRows(), 0u);
}

TEST_F(RunDataLoggerTest, IntervalThirtyGivesAtMostOneRowPer30Seconds) {
  Configure(30);
  // Replies come at 0 to 94 s, so rows are due at 0, 30, 60 and 90 s. The clock stands at a
  // quarter second, but with an interval other than zero the times carry no milliseconds.
  Replies(95, 1s);  // 9:05:07 to 9:06:41
  std::vector<std::string> times;
  for (const std::string& line : CsvLines()) times.push_back(SplitFields(line)[0]);
  EXPECT_EQ(times, (std::vector<std::string>{"Time", "4/1/2010 9:5:7", "4/1/2010 9:5:37",
                                             "4/1/2010 9:6:7", "4/1/2010 9:6:37"}));
}

TEST_F(RunDataLoggerTest, KeepsLoggingEveryIntervalAcrossThe32BitTickWrap) {
  // 5 s before a 32-bit millisecond count would wrap (49.7 days after start-up).
  const std::int64_t beforeWrap = ((std::int64_t{1} << 32) - 5000) * 1000;
  // A clock and logger of its own, since the tick count must start just below the wrap; the wrap
  // falls after the fiftieth of the hundred replies. The files still go to the fixture's folder,
  // so CsvLines finds them.
  FakeTime time(UtcTime(2010, 4, 1, 9, 5, 7), beforeWrap);
  CRunDataLogger logger(time.monotonic, time, {});
  logger.SetSettings({1, folder_.Path().string(), 1, false});
  const auto payload = RunTimePayload();
  for (int i = 0; i < 100; ++i) {  // 10 s of replies, 100 ms apart
    logger.LogRunData(kUnit, payload);
    time.Advance(100ms);
  }
  // The header and the rows at 0, 1, up to 9 s; the last reply comes at 9.9 s. A logger that
  // stopped at the wrap would end with about half of them.
  EXPECT_EQ(CsvLines().size(), 1u + 10u);
}

TEST_F(RunDataLoggerTest, WritesTheHeaderOnlyIntoANewOrEmptyFile) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // the file as it was; nothing: no file
    std::size_t headerLines;
  };
  for (const Case& c : {Case{"no file", std::nullopt, 1}, Case{"empty file", "", 1},
                        Case{"rows already", "4/1/2010 9:0:0,1,1,1,0,1,1,1,1,\n", 0}}) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_.Path() / kCsvName);
    if (c.before) std::ofstream(folder_.Path() / kCsvName) << *c.before;
    Configure(30);
    // All cases share one logger and one clock. Moving on by 31 s, more than the interval, makes
    // the single reply due again after the row of the case before.
    time_.Advance(31s);
    Replies(1, 1s);
    const std::vector<std::string> lines = CsvLines();
    // Counts the line that was there before, which is also the index of the first line the logger
    // added. With rows already present that is 1, and lines[1] must be the new row; otherwise it
    // is 0, and lines[0] must be the header.
    const std::size_t kept = c.before && !c.before->empty() ? 1 : 0;
    ASSERT_EQ(lines.size(), kept + c.headerLines + 1);
    EXPECT_EQ(lines[kept] == kCsvLogHeader, c.headerLines == 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kCsvLogHeader)),
              static_cast<long>(c.headerLines));
  }
}

TEST_F(RunDataLoggerTest, FillsTheMaximumTotalOnlyWhenTheBlockSequenceChanges) {
  Configure(0);
  // The first block is only remembered; a new sequence word brings its maximum total.
  blocks_ = {MaxTotalBlock(7, 1111, 12.5f), MaxTotalBlock(7, 1111, 12.5f),
             MaxTotalBlock(8, 2222, 12.5f), MaxTotalBlock(8, 2222, 13.5f),
             MaxTotalBlock(9, -3, 13.5f)};
  Replies(5, 100ms);
  std::vector<std::string> maxTotals, setpoints;
  for (const std::string& line : CsvLines()) {
    const std::vector<std::string> fields = SplitFields(line);
    ASSERT_EQ(fields.size(), 10u) << line;
    setpoints.push_back(fields[4]);
    maxTotals.push_back(fields[9]);
  }
  // Sequences 7, 7, 8, 8, 9 give a maximum total in the third and fifth rows only.
  EXPECT_EQ(maxTotals, (std::vector<std::string>{"TotalMax", "", "", "2222", "", "-3"}));
  // The set point follows every block, whether or not its sequence changed: the fourth has
  // sequence 8 again but already brings 13.5.
  EXPECT_EQ(setpoints,
            (std::vector<std::string>{"Setpoint", "12.5", "12.5", "12.5", "13.5", "13.5"}));
}

TEST_F(RunDataLoggerTest, RowsThatCannotBeWrittenStayPendingUpToTheLimitAndFollowInOrder) {
  // A folder below a plain file cannot be opened, not even by root.
  const fs::path blocked = folder_.Path() / "logs";
  std::ofstream(blocked) << "not a folder";
  Configure(0, 1, Speed::kNormal, blocked.string());
  const std::size_t limit = CRunDataLogger::kMaxPendingRows;
  // Five replies more than the queue holds, so the limit and the choice of dropped rows both show.
  Replies(static_cast<int>(limit) + 5, 1ms);
  EXPECT_EQ(logger_->PendingRows(), limit);

  fs::remove(blocked);
  fs::create_directory(blocked);
  int replies = 0;
  // The backlog may need several replies to drain. The bound of 2000 turns a queue that does not
  // empty into a failed check instead of an endless loop.
  while (logger_->PendingRows() > 0 && replies < 2000) {
    time_.Advance(1ms);
    logger_->LogRunData(kUnit, RunTimePayload());
    ++replies;
  }
  ASSERT_EQ(logger_->PendingRows(), 0u);
  const std::vector<std::string> lines = FileLines(blocked / kCsvName);
  // One header, the full queue and a row for every reply of the loop: the replies that arrive
  // while the backlog drains are not lost either.
  ASSERT_EQ(lines.size(), 1 + limit + static_cast<std::size_t>(replies));
  // The queue kept the oldest rows; the five beyond the limit are the ones missing.
  EXPECT_EQ(SplitFields(lines[1])[0], "4/1/2010 9:5:7.250");
  // Rows are 1 ms apart from 7.250, so the last one kept is at 17.249. The replies from 17.250 to
  // 17.254 were dropped, and the next row is the first reply after the folder was made.
  EXPECT_EQ(SplitFields(lines[limit])[0], "4/1/2010 9:5:17.249");
  EXPECT_EQ(SplitFields(lines[limit + 1])[0], "4/1/2010 9:5:17.255");
}

TEST_F(RunDataLoggerTest, WritesHighSpeedSamplesInBlocksOf4096Bytes) {
  Configure(30, 0, Speed::kHigh);
  const fs::path file = folder_.Path() / kHighSpeedName;
  // 3072 floats of 4 bytes are 12288 bytes, exactly three blocks.
  std::vector<float> samples(3072);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * static_cast<float>(i);

  // 1023 samples are 4092 bytes, one sample short of a block, so there is not even an empty file
  // yet. The single sample that follows completes the 4096 bytes.
  logger_->AppendHighSpeedSamples(kUnit, std::span(samples).first(1023));
  EXPECT_FALSE(fs::exists(file));
  logger_->AppendHighSpeedSamples(kUnit, std::span(samples).subspan(1023, 1));
  EXPECT_EQ(fs::file_size(file), 4096u);
  // Two whole blocks in a single call: both must be written at once, with nothing left in the
  // buffer.
  logger_->AppendHighSpeedSamples(kUnit, std::span(samples).subspan(1024, 2048));
  EXPECT_EQ(fs::file_size(file), 3 * 4096u);
  EXPECT_EQ(logger_->BufferedSamples(), 0u);

  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(file, bytes));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::uint32_t bits = 0;
    // Puts the little-endian bytes together from the highest down: 00 00 80 3F gives 0x3F800000,
    // which is 1.0, the sample at index 2. The cast to an unsigned byte stops a negative char from
    // setting the upper bits.
    for (int b = 3; b >= 0; --b) bits = bits << 8 | static_cast<std::uint8_t>(bytes[i * 4 + b]);
    ASSERT_EQ(std::bit_cast<float>(bits), samples[i]) << i;
  }
}

TEST_F(RunDataLoggerTest, LogsWhatItsSwitchesAllow) {
  struct Case {
    const char* name;
    std::int32_t enable;
    Speed speed;
    bool csv;
  };
  // High-speed logging alone also keeps the CSV log going.
  for (const Case& c :
       {Case{"both off", 0, Speed::kNormal, false}, Case{"log on", 1, Speed::kNormal, true},
        Case{"high speed alone", 0, Speed::kHigh, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_.Path() / kCsvName);
    // Interval 0 makes every reply due, which is needed because the clock does not move between
    // the cases.
    Configure(0, c.enable, c.speed);
    Replies(1, 1s);
    EXPECT_EQ(fs::exists(folder_.Path() / kCsvName), c.csv);
  }
}

TEST_F(RunDataLoggerTest, NothingIsLoggedForAUnitWithoutSerialNumber) {
  const UnitInfo noSerial = UnitWithSerial(0xFFFFFFFF, 0xFFFF);
  Configure(0, 1, Speed::kHigh);
  Replies(3, 1s, noSerial);
  // 2048 samples would fill two blocks for a unit with a serial number, so the empty folder is not
  // just a matter of a block still being filled.
  const std::vector<float> samples(2048, 1.0f);
  logger_->AppendHighSpeedSamples(noSerial, samples);
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
  EXPECT_EQ(logger_->PendingRows(), 0u);
  EXPECT_EQ(logger_->BufferedSamples(), 0u);
}

TEST_F(RunDataLoggerTest, SettingsChangedWhileTheWorkerLogsReachItWhole) {
  // The user-interface thread switches the folder back and forth while replies arrive:
  // every row lands complete in one of the two folders.
  const fs::path first = folder_.Path() / "a";
  const fs::path second = folder_.Path() / "b";
  fs::create_directory(first);
  fs::create_directory(second);
  Configure(0, 1, Speed::kNormal, first.string());
  std::atomic<bool> done{false};
  // Touches only the logger's settings and the folder path; the fake clock is advanced by the
  // test's own thread alone.
  std::thread ui([&] {
    for (int i = 0; !done.load(); ++i)
      Configure(0, 1, Speed::kNormal, (i % 2 ? first : second).string());
  });
  Replies(2000, 1ms);
  done.store(true);
  // Joined before the first ASSERT: leaving the test with the thread still joinable would end the
  // whole program.
  ui.join();
  std::size_t rows = 0;
  for (const fs::path& folder : {first, second}) {
    for (const std::string& line : FileLines(folder / kCsvName))
      if (line != kCsvLogHeader) {
        ++rows;
        ASSERT_EQ(SplitFields(line).size(), 10u) << line;
      }
  }
  // One row per reply over both folders, so no switch of folder lost or doubled a row.
  EXPECT_EQ(rows, 2000u);
}

TEST(LogFileNameTest, JoinsFolderSerialDateAndExtension) {
  // One millisecond before midnight: the time of day must not reach the name or push it into the
  // next day.
  const LocalTime date{2010, 4, 1, 23, 59, 59, 999};
  struct Case {
    const char* directory;
    UnitInfo unit;
    const char* extension;
    const char* name;
  };
  // A slash at the end of the folder is not doubled. An empty name is the answer when there is no
  // folder or when both halves of the serial number are all ones.
  for (const Case& c : {
           Case{"/logs", kUnit, ".csv", "/logs/QuorinLog_0012ABCD.2010_0401.csv"},
           Case{"/logs/", kUnit, ".qhslog", "/logs/QuorinLog_0012ABCD.2010_0401.qhslog"},
           Case{"", kUnit, ".csv", ""},
           // Either half alone is still a serial number.
           Case{"/logs", UnitWithSerial(0xFFFFFFFF, 0x0001), ".csv",
                "/logs/QuorinLog_FFFFFFFF.2010_0401.csv"},
           Case{"/logs", UnitWithSerial(0xFFFFFFFF, 0xFFFF), ".csv", ""},
       }) {
    EXPECT_EQ(LogFileName(c.directory, c.unit, date, c.extension), c.name) << c.directory;
  }
}

}  // namespace
