// The exception logger: a crashing child leaves its report and still ends by its signal;
// flags, log-file names and the handlers in place before.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/tests/support/spawned_program.h"
#include "zmutil/obj_exception_logger.h"

namespace {

namespace fs = std::filesystem;

// The crash has to happen in a program of its own, since the signal ends the process that raises
// it.
const fs::path kChild = fs::path(QUORIN_TEST_TESTS_DIR) / "zmutil_crash_child";

// The process number keeps parallel runs from appending to one another's log.
fs::path LogPath(const std::string& name) {
  return fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()) + ".exception");
}

TEST(ExceptionLogger, ACrashWritesTheReportAndTheChildStillEndsByItsSignal) {
  struct Case {
    const char* mode;
    int signal;
    const char* named;
  };
  for (const Case& c : {Case{"null", SIGSEGV, "SIGSEGV"}, Case{"abort", SIGABRT, "SIGABRT"},
                        Case{"divide", SIGFPE, "SIGFPE"}}) {
    const fs::path log = LogPath(c.mode);
    // Reports are appended by default, so a file left from an earlier run could satisfy the
    // searches below without a new report.
    fs::remove(log);
    // The sanitizers would take the fault first: the child reports by its own handler.
    const auto run = test_support::RunChild(
        kChild, {log.string(), c.mode},
        test_support::EnvironmentWith(
            {"ASAN_OPTIONS=handle_segv=0:handle_abort=0:handle_sigfpe=0:detect_leaks=0",
             "UBSAN_OPTIONS=handle_segv=0:handle_sigfpe=0"}),
        std::chrono::seconds(20));
    // If the child did not start, its signal and log mean nothing, so the test stops here.
    ASSERT_TRUE(run.started);
    // The child must die of the original signal and not exit normally after the report, so that
    // its parent still sees a crash.
    EXPECT_EQ(run.signal, c.signal) << c.mode;
    // The report is searched for fixed parts and not compared whole, because addresses and the
    // memory map change from run to run.
    const std::string report = test_support::ReadText(log);
    EXPECT_NE(report.find("Exception report\nProgram: "), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("Signal: ") + c.named), std::string::npos) << report;
    EXPECT_NE(report.find("Back-trace:"), std::string::npos);
    EXPECT_NE(report.find("Memory map:"), std::string::npos);
    fs::remove(log);
  }
}

TEST(ExceptionLogger, AppendsReportsUnlessTheOverwriteFlagIsSet) {
  const fs::path log = LogPath("flags");
  fs::remove(log);
  const auto env = test_support::EnvironmentWith({"ASAN_OPTIONS=handle_abort=0:detect_leaks=0"});
  // Reads the log anew at each call and counts the headings. Searching on from at + 1 steps past
  // the match just found, so the loop moves forward until none is left.
  auto reports = [&] {
    const std::string text = test_support::ReadText(log);
    std::size_t n = 0;
    for (auto at = text.find("Exception report"); at != std::string::npos;
         at = text.find("Exception report", at + 1))
      ++n;
    return n;
  };
  test_support::RunChild(kChild, {log.string(), "abort"}, env, std::chrono::seconds(20));
  test_support::RunChild(kChild, {log.string(), "abort"}, env, std::chrono::seconds(20));
  EXPECT_EQ(reports(), 2u);
  // The third argument makes the child overwrite: the two reports before it are replaced and the
  // count goes from 2 to 1.
  test_support::RunChild(kChild, {log.string(), "abort", "1"}, env, std::chrono::seconds(20));
  EXPECT_EQ(reports(), 1u);
  fs::remove(log);
}

// Does nothing; its address serves to recognise the handler that was installed before the loggers.
void Marker(int) {}

TEST(ExceptionLogger, FlagsAndNamesAndTheHandlersBeforeIt) {
  struct sigaction mine {
  }, seen{};
  // Installed before the first logger is made, so this is the handler that has to come back at the
  // end.
  mine.sa_handler = Marker;
  ::sigaction(SIGFPE, &mine, nullptr);
  const fs::path data =
      fs::path(::testing::TempDir()) / ("logger_data_" + std::to_string(::getpid()));
  ::setenv("QUORIN_DATA_DIR", data.c_str(), 1);
  // Plain pointers, because the test must choose when each reference goes; Release, not delete,
  // ends them.
  auto* first = new zmutil::CObjExceptionLogger();
  auto* second = new zmutil::CObjExceptionLogger();
  EXPECT_EQ(first->SetFlags(0x1234), 0x1234u) << "SetFlags answers the flags, not S_OK";
  // Set through one object and read through the other, which shows that the flags are shared.
  EXPECT_EQ(second->GetFlags(), 0x1234u) << "the flags are the process's";
  EXPECT_EQ(zmutil::CObjExceptionLogger::LogFile(),
            (data / "zmutil_exception_logger_test.exception").string())
      << "in the data folder";
  // 259 characters is the longest name accepted and 260 the first refused, so the two calls test
  // both sides of the limit.
  const std::string longest(259, 'n'), tooLong(260, 'n');
  EXPECT_EQ(first->SetLogFile(longest.c_str()), S_OK);
  EXPECT_EQ(first->SetLogFile(tooLong.c_str()), E_INVALIDARG);
  EXPECT_EQ(zmutil::CObjExceptionLogger::LogFile(), longest) << "a refused name keeps the old one";
  // The UTF-16 name is kept as UTF-8: the one unit U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(first->SetLogFile(u"/tmp/w\u00e9.log"), S_OK);
  EXPECT_EQ(zmutil::CObjExceptionLogger::LogFile(), "/tmp/w\xc3\xa9.log");

  first->Release();
  ::sigaction(SIGFPE, nullptr, &seen);
  EXPECT_NE(seen.sa_handler, Marker) << "another logger still has the handlers in place";
  second->Release();
  ::sigaction(SIGFPE, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, Marker) << "the last logger puts back what was there before";
  // The handler is process-wide, so Marker must not stay in place for tests that run later.
  signal(SIGFPE, SIG_DFL);
  fs::remove_all(data);
}

}  // namespace
