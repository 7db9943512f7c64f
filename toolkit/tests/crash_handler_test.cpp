/*
 * Exercises crash reporting from the fault to the question put to the user at the next start. Real
 * faults run in forked children that install the handler, while the parent reads the wait status
 * and the report left in a temporary data folder. Further tests cover the report's name and the
 * mapping from signals to exception codes and texts. The last group places finished reports in a
 * folder and lets a scripted prompt decide whether CheckCrashReports keeps or removes them.
 */
#include "toolkit/crash_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/tests/support/temp_dir.h"
#include "toolkit/crash_report_check.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/se_exception.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The last two parts become the date-like piece of a report's name: 2026 and 1231 give
// QMD_20261231.
constexpr FileVersionParts kVersion{4, 10, 2026, 1231};

// The faults a crash report must survive. Sanitizers stay out of the way: the point is the
// processor fault itself, not a sanitizer's report of it.
__attribute__((no_sanitize("address", "undefined"))) void WriteThroughNull() {
  // Both the pointer and what it points to are volatile, so the compiler can neither assume the
  // null value nor drop the store.
  volatile int* volatile target = nullptr;
  *target = 1;
}

volatile int g_depthLimit = -1;  // never reached: the compiler cannot see the recursion end
__attribute__((no_sanitize("address", "undefined"))) int OverflowStack(int depth) {
  // A frame takes at least 1 KiB and is written to, so the recursion really consumes and touches
  // the stack.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == g_depthLimit) return 0;
  // Adding frame[0] after the call returns keeps this from being a tail call, which could
  // otherwise become a loop that never overflows.
  return OverflowStack(depth + 1) + frame[0];
}

void Abort() { std::abort(); }
void IllegalInstruction() { __builtin_trap(); }
void StackOverflow() { OverflowStack(0); }

std::string ReadText(const fs::path& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

std::vector<fs::path> Reports(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  // With the error code, a folder that does not exist yet gives an empty list instead of an
  // exception, as before the first crash.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().filename().string().starts_with("QMD_")) found.push_back(entry.path());
  // Names of one run differ in their final counter, so sorting by name puts the latest report
  // last, where the fault test looks for it.
  std::sort(found.begin(), found.end());
  return found;
}

class CrashHandlerTest : public ::testing::Test {
 protected:
  // The variable is changed before any fork, so a child inherits it and writes its reports below
  // the temporary folder. The old value is copied because setenv may invalidate the pointer from
  // getenv.
  void SetUp() override {
    if (const char* old = std::getenv("QUORIN_DATA_DIR"))
      previous_ = std::make_unique<std::string>(old);
    ::setenv("QUORIN_DATA_DIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (previous_)
      ::setenv("QUORIN_DATA_DIR", previous_->c_str(), 1);
    else
      ::unsetenv("QUORIN_DATA_DIR");
  }

  fs::path Folder() const { return dir_.path() / "MiniDump"; }

  // Runs `fault` in a child with the handler installed; the child's wait status.
  static int CrashChild(void (*fault)()) {
    // The handler is installed in the child, which leaves the signal handling of the test process
    // as it was.
    pid_t pid = ::fork();
    if (pid == 0) {
      // A core size of zero keeps the deliberate crashes from leaving core files behind.
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      // Exit status 90 means that the handler could not be installed, 91 that the fault returned.
      // _exit skips the exit handlers and stream buffers copied from the parent.
      if (!InstallCrashDumpFilter(kVersion)) ::_exit(90);
      fault();
      ::_exit(91);
    }
    int status = 0;
    // A signal to the parent can interrupt the wait; without the retry, status would still be 0
    // and look like a normal exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  TempDir dir_;
  std::unique_ptr<std::string> previous_;
};

struct FaultCase {
  const char* name;
  void (*fault)();
  int signal;
  const char* signalLine;
  const char* originLine;  // a fault's address, or who sent the signal
};

TEST_F(CrashHandlerTest, EachFaultLeavesOneReportAndEndsByItsSignal) {
  const FaultCase cases[] = {
      {"null write", WriteThroughNull, SIGSEGV, "Signal: SIGSEGV (11), code 1 SEGV_MAPERR",
       R"(Address: 0x0{16}\nException ACCESS_VIOLATION \(0xc0000005\) at address 0x00000000\.\n)"},
      {"abort", Abort, SIGABRT, "Signal: SIGABRT (6)", R"(Sent by: process [1-9]\d*\n)"},
      {"illegal instruction", IllegalInstruction, SIGILL, "Signal: SIGILL (4)",
       R"(Address: 0x[0-9a-f]{16}\n)"},
      {"stack overflow", StackOverflow, SIGSEGV, "Signal: SIGSEGV (11)",
       R"(Address: 0x[0-9a-f]{16}\n)"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so a new report shows as a count one higher than before the
    // crash.
    std::vector<fs::path> before = Reports(Folder());
    int status = CrashChild(c.fault);
    // The process must die by the signal itself, so the handler may not swallow it and exit. On
    // failure the message shows 90 or 91.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);

    std::vector<fs::path> after = Reports(Folder());
    ASSERT_EQ(after.size(), before.size() + 1);
    std::string report = ReadText(after.back());
    EXPECT_THAT(report, HasSubstr(c.signalLine));
    EXPECT_THAT(report, HasSubstr("Version: 4.10.2026.1231\n"));
    EXPECT_TRUE(std::regex_search(report, std::regex(c.originLine)));
    // backtrace_symbols_fd writes one "<object>(<symbol>+<offset>) [<address>]" line a frame.
    std::smatch trace;
    // At least three frames are required, so a heading with an empty or cut-off trace does not
    // pass.
    ASSERT_TRUE(
        std::regex_search(report, trace, std::regex(R"(Back-trace:\n((.*\[0x[0-9a-f]+\]\n){3,}))")))
        << report.substr(0, 2000);
    EXPECT_THAT(report, HasSubstr("\nMemory map:\n"));
  }
}

TEST_F(CrashHandlerTest, SecondCrashOfTheSameRunDoesNotReplaceTheFirst) {
  CrashChild(WriteThroughNull);
  CrashChild(Abort);
  std::vector<fs::path> reports = Reports(Folder());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0], reports[1]);
  // The texts are joined so that the check does not depend on which crash got which number.
  EXPECT_THAT(ReadText(reports[0]) + ReadText(reports[1]),
              ::testing::AllOf(HasSubstr("SIGSEGV"), HasSubstr("SIGABRT")));
  const std::regex name(R"(QMD_20261231_\d{8}_[12]\.txt)");
  for (const fs::path& report : reports)
    EXPECT_TRUE(std::regex_match(report.filename().string(), name)) << report;
}

TEST_F(CrashHandlerTest, UsableFolderIsNeededToInstall) {
  // A regular file stands where a parent directory would be needed, so the folder cannot be
  // created whatever rights the user has.
  platform::WriteFileAtomically(dir_ / "plain", "x");
  ::setenv("QUORIN_DATA_DIR", (dir_ / "plain" / "data").c_str(), 1);
  EXPECT_FALSE(InstallCrashDumpFilter(kVersion));
  EXPECT_FALSE(IsCrashDumpFilterInstalled());
}

TEST(CrashDumpNameTest, StemHoldsTheLastTwoVersionNumbersAndTheStartDate) {
  std::tm date{};
  // tm_year counts from 1900 and tm_mon from 0, so month 11 is December and the stem ends in
  // 20261225.
  date.tm_year = 2026 - 1900;
  date.tm_mon = 11;
  date.tm_mday = 25;
  EXPECT_EQ(CrashDumpFileStem({3, 5, 2012, 117}, date), "QMD_20120117_20261225");
  EXPECT_EQ(CrashDumpFileStem({0, 0, 0, 0}, date), "QMD_00000000_20261225");
}

TEST(SeExceptionTest, TextNamesTheCodeWithTheWholeAddress) {
  struct Case {
    std::uint32_t code;
    std::uint64_t address;
    const char* text;
  };
  // Addresses are padded to eight digits but never cut: 0x1234 becomes 0x00001234, while
  // 0x7ffd12345678 keeps its twelve. An unknown code gets the bare text, yet the object still
  // returns its code and address.
  const Case cases[] = {
      {0xC0000005u, 0x1234, "Exception ACCESS_VIOLATION (0xc0000005) at address 0x00001234."},
      {0xC00000FDu, 0x7ffd12345678,
       "Exception STACK_OVERFLOW (0xc00000fd) at address 0x7ffd12345678."},
      {0x80000001u, 0, "Exception GUARD_PAGE (0x80000001) at address 0x00000000."},
      {0xC0000007u, 0x1234, "Unknown exception."},
  };
  for (const Case& c : cases) {
    CSeException error(c.code, c.address);
    EXPECT_STREQ(error.what(), c.text);
    EXPECT_EQ(error.GetCode(), c.code);
    EXPECT_EQ(error.GetAddress(), c.address);
  }
  // Each exception keeps its own text.
  CSeException first(0xC0000005u, 1), second(0xC0000094u, 2);
  EXPECT_THAT(first.what(), HasSubstr("ACCESS_VIOLATION"));
  EXPECT_THAT(second.what(), HasSubstr("INT_DIVIDE_BY_ZERO"));

  char small[10];
  // The result is the number of characters stored, 9 plus the terminator in 10 bytes, and not the
  // full length that snprintf would return.
  EXPECT_EQ(FormatExceptionText(small, sizeof small, 0xC0000005u, 0), 9u);
  EXPECT_STREQ(small, "Exception");
}

TEST(SeExceptionTest, SignalsMapToTheirFaultCodes) {
  EXPECT_EQ(ExceptionCodeFromSignal(SIGSEGV, SEGV_MAPERR), 0xC0000005u);
  EXPECT_EQ(ExceptionCodeFromSignal(SIGFPE, FPE_INTDIV), 0xC0000094u);
  EXPECT_EQ(ExceptionCodeFromSignal(SIGBUS, BUS_ADRALN), 0x80000002u);
  EXPECT_EQ(ExceptionCodeFromSignal(SIGILL, ILL_ILLOPN), 0xC000001Du);
  // The same signal maps to a code or to 0 depending on its origin: one sent by a process is no
  // processor fault.
  EXPECT_EQ(ExceptionCodeFromSignal(SIGSEGV, SI_USER), 0u) << "sent by a process";
  EXPECT_EQ(ExceptionCodeFromSignal(SIGABRT, SI_TKILL), 0u);
}

class CrashReportCheckTest : public ::testing::Test {
 protected:
  fs::path AddReport(const std::string& name, int ageSeconds) {
    fs::path path = dir_ / name;
    platform::WriteFileAtomically(path, "QuorinLink crash report\n");
    // The time is set back explicitly, so a report's age does not depend on when the test created
    // it.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    return path;
  }

  TempDir dir_;
  // scope_ is built from prompt_ and must stay declared after it. IDNO is the answer once the
  // scripted ones are used up.
  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope scope_{prompt_};
};

TEST_F(CrashReportCheckTest, AsksOncePerNewReportOldestFirst) {
  fs::path newer = AddReport("QMD_20261231_20261225_2.txt", 10);
  fs::path older = AddReport("QMD_20261231_20261225_1.txt", 100);
  platform::WriteFileAtomically(dir_ / "readme.txt", "not a report");
  // Yes keeps the older report, OK closes the message with its location, and No removes the newer
  // one.
  prompt_->Answer({IDYES, IDOK, IDNO});

  CrashReportCheckResult result = CheckCrashReports(dir_.path());
  EXPECT_EQ(result.kept, std::vector<fs::path>{older});
  EXPECT_EQ(result.removed, std::vector<fs::path>{newer});
  EXPECT_TRUE(fs::exists(older));
  EXPECT_FALSE(fs::exists(newer));

  std::vector<PromptRequest> asked = prompt_->Asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].caption, "Fatal Error");
  // The mask leaves the button set alone, so icon or other style bits do not affect the
  // comparison.
  EXPECT_EQ(asked[0].type & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(asked[0].text,
            "The Program has experienced an unexpected problem and is going to close.\n\n Would "
            "you like to save a diagnostic file to aid the development team in fixing this "
            "problem?");
  EXPECT_EQ(asked[1].caption, "Fatal Error MiniDump");
  EXPECT_EQ(asked[1].type & MB_TYPEMASK, MB_OK);
  EXPECT_EQ(asked[1].text, "A diagnostic dump file has been saved at this location:\n\n '" +
                               older.string() +
                               "'\n\n\nPlease offer this file to the technical support team so "
                               "that they can try to fix the problem that you have experienced.");
  EXPECT_EQ(asked[2].text, asked[0].text) << "No shows no second message";

  // Nothing new: nothing asked. A later crash: asked about that one only.
  CheckCrashReports(dir_.path());
  // The kept report is still in the folder, so the check must remember that it was already
  // answered.
  EXPECT_EQ(prompt_->AskedCount(), 3u);
  fs::path latest = AddReport("QMD_20261231_20261226_1.txt", 0);
  result = CheckCrashReports(dir_.path());
  EXPECT_EQ(prompt_->AskedCount(), 4u);
  // The three scripted answers are spent, so the fourth question gets IDNO and the report is
  // removed.
  EXPECT_EQ(result.removed, std::vector<fs::path>{latest});
  EXPECT_TRUE(fs::exists(older));
}

TEST_F(CrashReportCheckTest, WithoutAnyoneToAskTheReportWaitsForTheNextStart) {
  fs::path report = AddReport("QMD_20261231_20261225_1.txt", 0);
  {
    // The null service hides the scripted one until the block ends. The report must then count as
    // unanswered, or the second check would not ask about it.
    PromptServiceScope none{nullptr};
    CrashReportCheckResult result = CheckCrashReports(dir_.path());
    EXPECT_EQ(result.unanswered, std::vector<fs::path>{report});
    EXPECT_TRUE(fs::exists(report));
  }
  prompt_->Answer({IDYES});
  EXPECT_EQ(CheckCrashReports(dir_.path()).kept, std::vector<fs::path>{report});
}

}  // namespace
