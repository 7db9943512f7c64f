// The Logging menu: the switches and when they open the set-up instead, the set-up
// dialog's checks, the high-speed switch against the simulated instrument's register 117,
// and the decoding command (offscreen platform, prompts and file questions scripted).
#include "app/cmd_proc_logging.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <optional>

#include "app/command_ids.h"
#include "app/dlg_logging_setup.h"
#include "app/high_speed_log_decoder.h"
#include "app/run_data_logger.h"
#include "comm/high_speed_logging.h"
#include "comm/target_data_services.h"
#include "config/config_file_dialogs.h"
#include "platform/clock.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "support/logger_test_support.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/zm_set_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kComPort = 233;

// The application and the program's strings, beside a registry file of the test program's
// own.
class LoggingTestEnvironment : public PrivateRegistryEnvironment {
 public:
  void SetUp() override {
    PrivateRegistryEnvironment::SetUp();
    InstallProgramStrings();
    static int argc = 1;
    static char name[] = "cmd_proc_logging_test";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override {
    application_.reset();
    PrivateRegistryEnvironment::TearDown();
  }
  static const fs::path& Folder() { return Dir(); }

 private:
  std::unique_ptr<QApplication> application_;
};

testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new LoggingTestEnvironment);

// File questions answered from a script: nothing left means Cancel.
class ScriptedPaths : public IConfigFileDialogs {
 public:
  KeyModifiers HeldKeys() override { return {}; }
  std::optional<std::string> AskPath(const ConfigFileQuestion& question) override {
    asked.push_back(question);
    if (paths.empty()) return std::nullopt;
    std::string path = paths.front();
    paths.erase(paths.begin());
    return path;
  }
  std::vector<std::string> paths;
  std::vector<ConfigFileQuestion> asked;
};

void SetLogging(std::int32_t enable, std::int32_t interval, std::string directory) {
  CSysSettings& settings = GetSysSettings();
  settings.logEnable = enable;
  settings.logInterval = interval;
  settings.logDirectory = std::move(directory);
}

bool Route(CCmdProcLogging& processor, int command) {
  std::intptr_t result = -1;
  return processor.ProcessWindowMessage(nullptr, WM_COMMAND, static_cast<std::uintptr_t>(command),
                                        0, result, 0) &&
         result == 0;
}

class CmdProcLoggingTest : public testing::Test {
 protected:
  CCmdProcLogging processor_{[this] {
    ++setupRuns_;
    return IDCANCEL;
  }};
  int setupRuns_ = 0;
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_{prompts_};
};

TEST_F(CmdProcLoggingTest, EnableOpensTheSetupUntilLoggingIsSetUpAndElseSwitches) {
  struct Case {
    const char* name;
    const char* directory;
    std::int32_t interval;
    std::int32_t enableBefore;
    bool setupRuns;
    std::int32_t enableAfter;
  };
  for (const Case& c :
       {Case{"no folder", "", 5, 0, true, 0}, Case{"interval 0", "/logs", 0, 0, true, 0},
        Case{"switch on", "/logs", 5, 0, false, 1}, Case{"switch off", "/logs", 5, 1, false, 0},
        Case{"any other value is on", "/logs", 5, 2, false, 0}}) {
    SCOPED_TRACE(c.name);
    SetLogging(c.enableBefore, c.interval, c.directory);
    setupRuns_ = 0;
    ASSERT_TRUE(Route(processor_, kCmdLoggingEnable));
    EXPECT_EQ(setupRuns_, c.setupRuns ? 1 : 0);
    EXPECT_EQ(GetSysSettings().logEnable, c.enableAfter);
    if (!c.setupRuns) {
      EXPECT_EQ(CSysSettings().logEnable, c.enableAfter) << "saved";
      EXPECT_EQ(GetRunDataLogger().Settings()->logEnable, c.enableAfter) << "the logger's copy";
    }
  }
  ASSERT_TRUE(Route(processor_, kCmdLoggingSetup));
  EXPECT_EQ(setupRuns_, 1);
  std::intptr_t result = 0;
  EXPECT_FALSE(processor_.ProcessWindowMessage(nullptr, WM_COMMAND, kCmdAbout, 0, result, 0));
}

TEST_F(CmdProcLoggingTest, SetupRefusesBadValuesWithTheirTextsAndKeepsTheSettings) {
  struct Case {
    const char* name;
    bool enable;
    const char* interval;
    const char* directory;
    const char* message;  // empty: none
    bool accepted;
  };
  for (const Case& c : {
           Case{"interval above 3600", true, "3601", "/logs",
                "Please enter valid Logging Interval (1 to 3600 sec)", false},
           Case{"negative interval", true, "-1", "/logs",
                "Please enter valid Logging Interval (1 to 3600 sec)", false},
           Case{"no folder", true, "5", "", "Please enter Logging Directory", false},
           Case{"interval not a number", true, "5s", "/logs", "", false},
           Case{"interval 0 while enabled", true, "0", "/logs", "", true},
           Case{"no checks while disabled", false, "5000", "", "", true},
       }) {
    SCOPED_TRACE(c.name);
    SetLogging(0, 30, "/before");
    const SysSettingsValues before = GetSysSettings();
    CDlgLoggingSetup dialog;
    FindControlAs<QCheckBox>(&dialog, CDlgLoggingSetup::kEnable)->setChecked(c.enable);
    FindControlAs<QLineEdit>(&dialog, CDlgLoggingSetup::kInterval)->setText(c.interval);
    FindControlAs<QLineEdit>(&dialog, CDlgLoggingSetup::kDirectory)->setText(c.directory);
    const std::size_t asked = prompts_->AskedCount();
    dialog.accept();

    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    const std::vector<PromptRequest> prompts = prompts_->Asked();
    ASSERT_EQ(prompts.size() - asked, std::string(c.message).empty() ? 0u : 1u);
    if (prompts.size() > asked) {
      EXPECT_EQ(prompts.back().text, c.message);
      EXPECT_EQ(prompts.back().type, MB_OK);
    }
    if (c.accepted) {
      EXPECT_EQ(GetSysSettings().logInterval, std::stoi(c.interval));
      EXPECT_EQ(CSysSettings().logDirectory, c.directory) << "saved";
      EXPECT_EQ(GetRunDataLogger().Settings()->logDirectory, c.directory) << "the logger's copy";
    } else {
      EXPECT_TRUE(static_cast<const SysSettingsValues&>(GetSysSettings()) == before);
    }
  }
}

TEST_F(CmdProcLoggingTest, SetupShowsTheSettingsAndTakesTheChosenFolder) {
  SetLogging(7, 30, "/logs");  // a stored state outside 0 to 2 shows unchecked
  CDlgLoggingSetup dialog(nullptr, nullptr, [](QWidget*) { return std::string("/data/run logs"); });
  EXPECT_EQ(dialog.windowTitle(), "Logging Setup");
  EXPECT_EQ(FindControlAs<QCheckBox>(&dialog, CDlgLoggingSetup::kEnable)->checkState(),
            Qt::Unchecked);
  EXPECT_EQ(FindControlAs<QLineEdit>(&dialog, CDlgLoggingSetup::kInterval)->text(), "30");
  auto* directory = FindControlAs<QLineEdit>(&dialog, CDlgLoggingSetup::kDirectory);
  EXPECT_EQ(directory->text(), "/logs");
  FindControlAs<QPushButton>(&dialog, CDlgLoggingSetup::kBrowse)->click();
  EXPECT_EQ(directory->text(), "/data/run logs");
}

TEST_F(CmdProcLoggingTest, TheFolderBrowserStartsInTheRememberedFolderAndDoesNotRememberTheChoice) {
  const fs::path remembered = LoggingTestEnvironment::Folder() / "remembered logs";
  const fs::path chosen = LoggingTestEnvironment::Folder() / "chosen logs";
  fs::create_directories(remembered);
  fs::create_directories(chosen);
  ASSERT_TRUE(CZmSetDir::SaveFolder("LoggingFileDir", remembered.string()));
  SetLogging(1, 30, "/logs");
  CDlgLoggingSetup dialog(nullptr, nullptr);
  QString startedIn;
  QTimer::singleShot(0, [&] {
    auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(browser, nullptr);
    startedIn = browser->directory().absolutePath();
    browser->setDirectory(QString::fromStdString(chosen.string()));
    browser->selectFile(QString::fromStdString(chosen.string()));
    static_cast<QDialog*>(browser)->accept();
  });
  FindControlAs<QPushButton>(&dialog, CDlgLoggingSetup::kBrowse)->click();
  EXPECT_EQ(startedIn.toStdString(), remembered.string());
  EXPECT_EQ(FindControlAs<QLineEdit>(&dialog, CDlgLoggingSetup::kDirectory)->text().toStdString(),
            chosen.string());
  EXPECT_EQ(CZmSetDir::LoadFolder("LoggingFileDir"), remembered.string());
}

TEST_F(CmdProcLoggingTest, HighSpeedSwitchWritesRegister117ToTheInstrumentAndBack) {
  ConnectedInstrument link(kComPort);
  ASSERT_TRUE(link.ConnectAndReadFiles());
  auto registerHolds = [&](std::uint16_t value) {
    return link.DrainUntil(
        [&] { return link.Instrument().HoldingRegister(quorin::kRegHighSpeedLogging) == value; },
        3s);
  };

  // Not set up: the set-up comes first, and the flag turns over whatever it did.
  SetLogging(0, 30, "");
  ASSERT_TRUE(Route(processor_, kCmdHighSpeedLogging));
  EXPECT_EQ(setupRuns_, 1);
  EXPECT_TRUE(IsHighSpeedLoggingOn());
  EXPECT_TRUE(registerHolds(quorin::kHighSpeedLoggingEnable));

  SetLogging(0, 30, "/logs");
  ASSERT_TRUE(Route(processor_, kCmdHighSpeedLogging));
  EXPECT_EQ(setupRuns_, 1);
  EXPECT_FALSE(IsHighSpeedLoggingOn());
  EXPECT_TRUE(registerHolds(quorin::kHighSpeedLoggingDisable));
}

// Switched on against the instrument, the high-speed stream reaches a .qhslog file in whole
// blocks of 1024 samples, each the instrument's delta T; switched off, the file stops growing.
TEST_F(CmdProcLoggingTest, HighSpeedLogFromTheInstrumentDecodesToItsSamples) {
  const fs::path logs = LoggingTestEnvironment::Folder() / "high-speed";
  fs::create_directories(logs);
  auto logFile = [&]() -> std::optional<fs::path> {
    for (const fs::directory_entry& entry : fs::directory_iterator(logs))
      if (entry.path().extension() == kHighSpeedLogExtension) return entry.path();
    return std::nullopt;
  };
  TargetDataServicesScope services(
      std::make_shared<RunDataLoggerServices>(GetRunDataLogger(), GetTargetDataServices()));
  ConnectedInstrument link(kComPort);
  sim::RunData still;
  still.deltaT = 2.5f;
  link.Instrument().SetRunDataLive(false, platform::Now());
  link.Instrument().SetRunData(still, platform::Now());
  ASSERT_TRUE(link.ConnectAndReadFiles());
  SetLogging(0, 30, logs.string());
  ASSERT_FALSE(IsHighSpeedLoggingOn());

  ASSERT_TRUE(Route(processor_, kCmdHighSpeedLogging));
  ASSERT_TRUE(
      link.DrainUntil([&] { return logFile() && fs::file_size(*logFile()) >= 2 * 4096; }, 8s))
      << "no two blocks of samples in " << logs;
  ASSERT_TRUE(Route(processor_, kCmdHighSpeedLogging));
  ASSERT_TRUE(link.DrainUntil(
      [&] {
        return link.Instrument().HoldingRegister(quorin::kRegHighSpeedLogging) ==
               quorin::kHighSpeedLoggingDisable;
      },
      3s));
  const std::uintmax_t size = fs::file_size(*logFile());
  EXPECT_EQ(size % 4096, 0u) << "whole blocks only";
  link.DrainUntil([] { return false; }, 500ms);
  EXPECT_EQ(fs::file_size(*logFile()), size) << "appended after the switch went off";

  ASSERT_EQ(DecodeHighSpeedLogFile(logFile()->string()), HighSpeedDecodeResult::kDone);
  const std::vector<std::string> lines = FileLines(logFile()->string() + ".csv");
  EXPECT_EQ(lines.size(), size / 4);
  for (const std::string& line : lines) ASSERT_EQ(line, "2.5");
}

TEST_F(CmdProcLoggingTest, DecodeAsksForALogAndReportsOneThatCannotBeOpened) {
  auto paths = std::make_shared<ScriptedPaths>();
  ConfigFileDialogsScope dialogs(paths);
  const fs::path log = LoggingTestEnvironment::Folder() / "run.qhslog";
  std::ofstream(log, std::ios::binary) << std::string("\0\0\xC0\x3F\0\0\x20\x41\1\2", 10);
  paths->paths = {log.string(), (LoggingTestEnvironment::Folder() / "gone.qhslog").string()};

  ASSERT_TRUE(Route(processor_, kCmdDecodeHighSpeedLog));
  EXPECT_EQ(FileLines(log.string() + ".csv"), (std::vector<std::string>{"1.5", "10"}));
  EXPECT_EQ(prompts_->AskedCount(), 0u);
  ASSERT_EQ(paths->asked.size(), 1u);
  EXPECT_FALSE(paths->asked[0].save);
  EXPECT_EQ(paths->asked[0].defaultExtension, "qhslog");
  EXPECT_EQ(paths->asked[0].filter,
            "Quorin Hi-Speed Log files (*.qhslog)|*.qhslog|All Files (*.*)|*.*|");

  ASSERT_TRUE(Route(processor_, kCmdDecodeHighSpeedLog));
  ASSERT_EQ(prompts_->AskedCount(), 1u);
  EXPECT_EQ(prompts_->Asked()[0].text, "Unable to open input file");

  ASSERT_TRUE(Route(processor_, kCmdDecodeHighSpeedLog));  // cancelled: nothing more
  EXPECT_EQ(prompts_->AskedCount(), 1u);
}

}  // namespace
