/*
 * Checks how the argument list becomes start options, at two levels. A table drives
 * ReadCommandLine, which returns the options and whether they were understood, and a fixture with
 * a scripted prompt drives ParseCommandLine, which also shows the usage box and stores the result
 * for GetStartupOptions. Reading goes from left to right and ends at an unknown option, keeping
 * what was set before it.
 */
#include "app/startup_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/program_strings.h"
#include "toolkit/prompt.h"
#include "toolkit/scripted_prompt.h"

namespace {

// Compared character by character with the box text, so the tabs and line ends count.
constexpr const char* kUsage =
    "Usage Args: \n\t-d = Start with Com Debug\n\t-c<comport> = specify com port\n\t-b<baudrate> = "
    "specify baud rate";

// Puts a program name at index 0, as in argv, so the tests list just the real arguments.
std::vector<std::string> Args(std::vector<std::string> rest) {
  rest.insert(rest.begin(), "QuorinLink");
  return rest;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  StartupOptions expected;
  bool understood;
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, ReadsTheOptionsAndStopsAtAnUnknownOne) {
  const Case& c = GetParam();
  const CommandLineReading reading = ReadCommandLine(Args(c.args));
  EXPECT_EQ(reading.options, c.expected);
  EXPECT_EQ(reading.understood, c.understood);
}

// A type of its own keeps the debug switch from being mixed up with the numbers next to it in the
// table.
enum class CommDebug : bool { kOff = false, kOn = true };

// Port 0 and baud 0 stand for values that were not given. The braces fill the fields by position.
StartupOptions Options(CommDebug debug, int port, int baud, std::string path = {}) {
  return StartupOptions{debug == CommDebug::kOn, port, baud, std::move(path)};
}

// Numbers are read from their leading digits: "-c12x" gives 12, the blank in "-b 19200" is
// skipped, "-cabc" leaves 0, and a baud rate too large for an int becomes 2147483647. An argument
// without a dash or slash is passed over, while an unknown letter ends the reading, so "-c4 -x
// -b9600" keeps port 4 and baud 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        Case{"none", {}, Options(CommDebug::kOff, 0, 0), true},
        Case{"port_and_baud", {"-c3", "-b9600"}, Options(CommDebug::kOff, 3, 9600), true},
        Case{"slash_d", {"/d"}, Options(CommDebug::kOn, 0, 0), true},
        Case{"dash_d_with_text", {"-debug"}, Options(CommDebug::kOn, 0, 0), true},
        Case{"resource_path",
             {"-p/opt/edition/brand.rcc"},
             Options(CommDebug::kOff, 0, 0, "/opt/edition/brand.rcc"),
             true},
        Case{"path_keeps_blanks_and_case",
             {"/pC:\\Dir With Blanks\\Lib.DLL"},
             Options(CommDebug::kOff, 0, 0, "C:\\Dir With Blanks\\Lib.DLL"),
             true},
        Case{"unknown_stops_before_port", {"-x", "-c3"}, Options(CommDebug::kOff, 0, 0), false},
        Case{"set_before_unknown_stays",
             {"-c4", "-x", "-b9600"},
             Options(CommDebug::kOff, 4, 0),
             false},
        Case{"upper_case_letter", {"-C3"}, Options(CommDebug::kOff, 0, 0), false},
        Case{"digit_as_letter", {"-3"}, Options(CommDebug::kOff, 0, 0), false},
        Case{"bare_dash", {"-"}, Options(CommDebug::kOff, 0, 0), false},
        Case{"file_name_is_skipped", {"config.xml", "-c2"}, Options(CommDebug::kOff, 2, 0), true},
        Case{"no_number", {"-cabc"}, Options(CommDebug::kOff, 0, 0), true},
        Case{"letter_alone", {"-c", "-b"}, Options(CommDebug::kOff, 0, 0), true},
        Case{"leading_number_counts",
             {"-c12x", "-b 19200"},
             Options(CommDebug::kOff, 12, 19200),
             true},
        Case{"negative_number", {"-c-5"}, Options(CommDebug::kOff, -5, 0), true},
        Case{"huge_number_is_clamped",
             {"-b99999999999999999999"},
             Options(CommDebug::kOff, 0, 2147483647),
             true},
        Case{"later_wins", {"-c1", "-c7"}, Options(CommDebug::kOff, 7, 0), true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class ParseCommandLineBox : public ::testing::Test {
 protected:
  // The text and caption of the box come from the program strings, so these must be installed
  // before parsing.
  void SetUp() override { InstallProgramStrings(); }
  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope scope_{prompt_};
};

TEST_F(ParseCommandLineBox, AnUnknownLetterShowsTheUsageOnceAndKeepsWhatCameBefore) {
  // "-c5" sets the port, "-q" stops the reading and shows the box. "-z" therefore brings no second
  // box, and "-b9600" leaves the baud rate at 0.
  EXPECT_FALSE(ParseCommandLine(Args({"-c5", "-q", "-z", "-b9600"})));
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  const PromptRequest box = prompt_->Asked()[0];
  EXPECT_EQ(box.text, kUsage);
  EXPECT_EQ(box.caption, "Command Line Arg Error");
  EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(GetStartupOptions(), Options(CommDebug::kOff, 5, 0));
}

TEST_F(ParseCommandLineBox, UnderstoodArgumentsShowNothingAndReplaceTheRecord) {
  EXPECT_TRUE(ParseCommandLine(Args({"-d", "-c3", "-b115200", "-p/tmp/x.rcc"})));
  EXPECT_EQ(prompt_->AskedCount(), 0u);
  EXPECT_EQ(GetStartupOptions(), Options(CommDebug::kOn, 3, 115200, "/tmp/x.rcc"));
  // With the program name alone the stored record goes back to its defaults; nothing from the
  // earlier call is merged in.
  EXPECT_TRUE(ParseCommandLine(Args({})));
  EXPECT_EQ(GetStartupOptions(), StartupOptions{});
}

}  // namespace
