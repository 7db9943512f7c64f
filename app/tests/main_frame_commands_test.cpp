// The main window's commands that need no instrument: the start-up broadcast, the modeless
// windows, the configuration editor and wizard without plug-ins, the target clone's file
// question, preferences, the IPC server's wizard request and Exit; and notifications sent
// from other threads.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/command_ids.h"
#include "app/modeless_windows.h"
#include "app/qt_ui_dispatcher.h"
#include "app/quorin_link_view.h"
#include "app/shell_services.h"
#include "config/hmi_plugin_dialogs.h"
#include "config/hmi_plugin_host.h"
#include "support/frame_test_support.h"
#include "toolkit/program_strings.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/startup_aware.h"

namespace {

using namespace std::chrono_literals;

// Records the order in which windows were told that the program has started.
class StartupRecorder : public QWidget, public IStartupAware {
 public:
  // Keeps a reference to the log, so the vector must outlive the widget; the test declares it
  // before the frame that owns the recorders. With the default flags the recorder is an ordinary
  // child, while Qt::Dialog makes it a window of its own despite its parent.
  StartupRecorder(QWidget* parent, std::vector<QString>& log, QString name,
                  Qt::WindowFlags flags = {})
      : QWidget(parent, flags), log_(log), name_(std::move(name)) {}
  void OnAppStartup() override { log_.push_back(name_); }

 private:
  std::vector<QString>& log_;
  QString name_;
};

// Each test gets fresh services, prompts and file questions, put in place by scope objects. Every
// scope is declared after the object it installs and so is destroyed before it. The frame is made
// in the test body, after the strings and settings are set and inside the lifetime of the scopes.
class MainFrameCommandsTest : public testing::Test {
 protected:
  MainFrameCommandsTest() {
    InstallProgramStrings();
    ApplyFrameSettings({.expert = true, .wizardConfig = true});
  }

  std::shared_ptr<ShellServices> services_ = std::make_shared<ShellServices>();
  ShellServicesScope servicesScope_{services_};
  // Questions without a scripted answer are answered with No.
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope promptScope_{prompts_};
  std::shared_ptr<ScriptedFileQuestions> dialogs_ = std::make_shared<ScriptedFileQuestions>();
  ConfigFileDialogsScope dialogsScope_{dialogs_};
};

// The recorders are added after the frame is built and are still told, so the broadcast must come
// from the event loop and not from the constructor. Qt deletes them with their parents.
TEST_F(MainFrameCommandsTest, StartupReachesEveryChildWindowDepthFirstOnce) {
  std::vector<QString> log;
  CMainFrame frame(TestFrameOptions());
  auto* a = new StartupRecorder(frame.MainView(), log, "a");
  new StartupRecorder(a, log, "a.1");
  new StartupRecorder(frame.MainView(), log, "b");
  // A window of its own that the frame owns is not one of its child windows.
  new StartupRecorder(&frame, log, "dialog", Qt::Dialog);

  // The first pass delivers the broadcast; the second would show a repeated one as extra entries
  // in the log.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (std::vector<QString>{"a", "a.1", "b"}));
}

TEST_F(MainFrameCommandsTest, PanelsAreMadeOnTheirFirstShowAndTheirItemsFollowThem) {
  int made = 0;
  // Counts how often the window is made, which separates showing the same panel again from making
  // a new one.
  services_->createSaveControlPanel = [&made](QWidget* parent) {
    ++made;
    auto* panel = new QWidget(parent, Qt::Tool);
    return panel;
  };
  CMainFrame frame(TestFrameOptions());
  frame.show();

  // Hiding a panel that was never shown does nothing.
  ShowControlPanelSave(false);
  EXPECT_EQ(made, 0);

  // The command toggles: the first call makes and shows the panel, the second hides it, and the
  // third shows it again without calling the factory.
  frame.OnCommand(kCmdSaveControlPanel);
  ASSERT_EQ(made, 1);
  QWidget* panel = SaveControlPanel().Window();
  EXPECT_EQ(panel->parentWidget(), &frame);
  EXPECT_TRUE(IsControlPanelSaveVisible());
  EXPECT_EQ(frame.States().Checked(kCmdSaveControlPanel), true);

  frame.OnCommand(kCmdSaveControlPanel);
  EXPECT_FALSE(IsControlPanelSaveVisible());
  EXPECT_EQ(frame.States().Checked(kCmdSaveControlPanel), false);
  frame.OnCommand(kCmdSaveControlPanel);
  EXPECT_EQ(made, 1);  // the same window again
  EXPECT_EQ(SaveControlPanel().Window(), panel);
}

TEST_F(MainFrameCommandsTest, WithoutPluginsTheEditorOffersTheFileAndTheWizardIsDisabled) {
  // The folder exists but is empty, so the host finds no plug-ins.
  const std::filesystem::path empty = FrameTestEnvironment::Folder() / "no-plugins";
  std::filesystem::create_directories(empty);
  // The options carry a plain pointer to the host, so it is declared before the frames and
  // outlives them.
  CHmiPluginHost host(empty);
  MainFrameOptions options = TestFrameOptions();
  options.pluginHost = &host;
  CMainFrame frame(options);
  // The wizard starts out enabled. It is disabled once a command has looked for plug-ins and found
  // none, as the check after kCmdConfiguration shows.
  ASSERT_EQ(frame.States().Enabled(kCmdConfigurationWizard), true);

  frame.OnCommand(kCmdConfiguration);
  EXPECT_EQ(AskedTextIds(*prompts_), std::vector<std::uint32_t>{18132});
  EXPECT_EQ(frame.States().Enabled(kCmdConfigurationWizard), false);
  // The load-configuration command follows: it asks for a file (cancelled here).
  ASSERT_TRUE(PumpUntil([&] { return !dialogs_->Asked().empty(); }, 2s));
  EXPECT_FALSE(dialogs_->Asked()[0].save);

  // Without a wizard the command says so and stays disabled.
  ApplyFrameSettings({.expert = true, .wizardConfig = true});
  // A new frame starts with the wizard enabled again, so its own command can be tried without the
  // editor command before it.
  CMainFrame second(options);
  second.OnCommand(kCmdConfigurationWizard);
  EXPECT_EQ(AskedTextIds(*prompts_), (std::vector<std::uint32_t>{18132, 18133}));
  EXPECT_EQ(second.States().Enabled(kCmdConfigurationWizard), false);
  // The command is disabled by now, so running it again asks nothing and the count stays at 2.
  second.OnCommand(kCmdConfigurationWizard);
  EXPECT_EQ(prompts_->AskedCount(), 2u);
}

#ifndef QUORIN_TEST_FIXED_PLUGIN_FOLDER
#define QUORIN_TEST_FIXED_PLUGIN_FOLDER ""  // a build without the plug-in
#endif

// Picks the first editor the selection offers.
class FirstEditor : public IHmiPluginDialogs {
 public:
  // Keeps the offered names for the test to check; a default-made choice stands for the first
  // editor.
  std::optional<HmiEditorChoice> ChooseEditor(const std::vector<std::string>& names) override {
    offered = names;
    return HmiEditorChoice{};
  }
  std::optional<int> ChooseWizard(const std::vector<std::string>&) override { return std::nullopt; }
  void WarnAdvancedEditor() override {}
  std::vector<std::string> offered;
};

TEST_F(MainFrameCommandsTest, ConfigurationOpensTheFixedTransducerPluginsSheet) {
  // A program folder holding the plug-in as it is built, with its data.
  const std::filesystem::path folder = std::filesystem::path(QUORIN_TEST_FIXED_PLUGIN_FOLDER);
  if (!std::filesystem::exists(folder / "QuorinHmiRyk.so"))
    GTEST_SKIP() << "no plug-in in " << folder;
  CHmiPluginHost host(folder, [] { return FlashFileRecordPtr(); });
  // Held by the test as well as by the scope, so that the offered names can be read after the
  // command.
  auto choice = std::make_shared<FirstEditor>();
  HmiPluginDialogsScope choiceScope(choice);
  MainFrameOptions options = TestFrameOptions();
  options.pluginHost = &host;
  CMainFrame frame(options);
  frame.show();

  QString title;
  QWidget* owner = nullptr;
  // The command does not return while the sheet is open, so the sheet has to be closed from inside
  // its own event loop. The timer looks every 10 ms until a modal window is there, notes its title
  // and owner, and rejects it.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // Stopped at once, so the handler does not run again while the sheet is closing; deletion
    // waits for the event loop because the timer is still emitting its signal.
    timer->stop();
    timer->deleteLater();
    title = modal->windowTitle();
    owner = modal->parentWidget();
    static_cast<QDialog*>(modal)->reject();
  });
  timer->start(10);
  // Gives up looking after 5 seconds. The timer is also the context object, so this call lapses if
  // the handler has already deleted it.
  QTimer::singleShot(5000, timer, [timer] { timer->stop(); });
  frame.OnCommand(kCmdConfiguration);
  EXPECT_EQ(title, "Fixed Transducer Configuration");
  EXPECT_EQ(owner, &frame);
  ASSERT_FALSE(choice->offered.empty());
  EXPECT_EQ(choice->offered.front(), "Fixed Transducer Configuration");
  EXPECT_EQ(prompts_->AskedCount(), 0u);
}

TEST_F(MainFrameCommandsTest, TargetCloneAsksForACodeFileOrWithShiftAHexFile) {
  std::vector<std::pair<std::string, bool>> cloned;
  // Records each call and reports success; the second argument says whether the file is a hex
  // file.
  services_->cloneTargetFlash = [&](const std::string& path, bool hex) {
    cloned.emplace_back(path, hex);
    return true;
  };
  CMainFrame frame(TestFrameOptions());
  struct Case {
    bool shift;
    // No path means that the operator cancels the file question.
    std::optional<std::string> path;
    std::uint32_t filterId;
    const char* extension;
  };
  for (const Case& c :
       {Case{false, "/tmp/unit.qcf", 18192, "qcf"}, Case{true, "/tmp/unit.hex", 18096, "hex"},
        Case{false, std::nullopt, 18192, "qcf"}}) {
    SCOPED_TRACE(c.extension);
    dialogs_->Hold({.shift = c.shift});
    if (c.path) dialogs_->Answer(*c.path);
    // The list of questions grows over the cases, so each case checks that exactly one was added.
    const std::size_t before = dialogs_->Asked().size();
    cloned.clear();
    frame.OnCommand(kCmdTargetClone);
    const std::vector<ConfigFileQuestion> asked = dialogs_->Asked();
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_TRUE(asked.back().save);
    EXPECT_EQ(asked.back().filter, LoadText(c.filterId));
    EXPECT_EQ(asked.back().defaultExtension, c.extension);
    // A chosen file is cloned once, with Shift deciding the form: the second case must give
    // "/tmp/unit.hex" and true. A cancelled question must not start a clone.
    if (c.path)
      EXPECT_EQ(cloned, (std::vector<std::pair<std::string, bool>>{{*c.path, c.shift}}));
    else
      EXPECT_TRUE(cloned.empty());
  }
}

TEST_F(MainFrameCommandsTest, PreferencesWithShiftOpenTheAdvancedOptionsOnlyForTheirEdition) {
  int plain = 0, advanced = 0;
  services_->runPreferences = [&] { ++plain; };
  services_->runAdvancedPreferences = [&] { ++advanced; };
  CMainFrame frame(TestFrameOptions());
  frame.OnCommand(kCmdProgramOptions);
  dialogs_->Hold({.shift = true});
  frame.OnCommand(kCmdProgramOptions);  // this program's product name is not "MaroviLink"
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(advanced, 0);
}

// Request 0 runs the sound speed calibration with the mode passed on, and IDOK becomes 1 while
// IDCANCEL becomes 0. Request 1 runs the Kavix wizard and answers with its result. A kind that is
// not known, here 2, answers 0.
TEST_F(MainFrameCommandsTest, WizardRequestsAnswerWhetherTheWizardFinished) {
  std::vector<int> calibrationModes;
  int calibrationResult = IDOK, kavixResult = 1;
  services_->runSoundSpeedCalibration = [&](int mode) {
    calibrationModes.push_back(mode);
    return calibrationResult;
  };
  services_->runKavixWizard = [&](int mode) {
    // The wizard is run in mode 1 although the requests below pass 0.
    EXPECT_EQ(mode, 1);
    return kavixResult;
  };
  CMainFrame frame(TestFrameOptions());
  EXPECT_EQ(frame.OnWizardRequest(0, 5), 1);
  calibrationResult = IDCANCEL;
  EXPECT_EQ(frame.OnWizardRequest(0, 3), 0);
  EXPECT_EQ(calibrationModes, (std::vector<int>{5, 3}));
  EXPECT_EQ(frame.OnWizardRequest(1, 0), 1);
  kavixResult = 0;
  EXPECT_EQ(frame.OnWizardRequest(1, 0), 0);
  EXPECT_EQ(frame.OnWizardRequest(2, 0), 0);
}

TEST_F(MainFrameCommandsTest, ExitLetsGoOfTheMainWindowAtOnceAndThenCloses) {
  CMainFrame frame(TestFrameOptions());
  frame.show();
  ASSERT_EQ(GetMainWindow(), &frame);
  frame.OnCommand(kCmdExit);
  // Checked before any event is pumped: the main window is let go inside the command itself, while
  // the closing may come later from the event loop.
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_TRUE(IsMainWindowGone());
  EXPECT_TRUE(PumpUntil([&] { return !frame.isVisible(); }, 2s));
}

TEST_F(MainFrameCommandsTest, NotificationsFromOtherThreadsReachSubscribersOnTheUiThread) {
  auto dispatcher = std::make_shared<QtUiDispatcher>();
  const UiDispatcherScope dispatcherScope(dispatcher);
  CMainFrame frame(TestFrameOptions());  // the main window exists: posts are delivered
  // Clears what earlier tests left behind before notifications are switched on.
  DbNotifyReset();
  DbNotifySetReady(true);

  // No call subscribes the recorder; making an object derived from CDbNotify is enough. It is made
  // before the sending thread starts, so it misses nothing.
  class Recorder : public CDbNotify {
   public:
    void OnDbNotify(std::uint32_t id, std::int32_t data) override {
      if (id != kDbNotifyFileRefreshed) return;
      // Once false, the flag stays false, so a single delivery on a wrong thread is enough to fail
      // the test.
      onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
      seen.push_back(data);
    }
    bool onUiThread = true;
    std::vector<std::int32_t> seen;
  } recorder;

  std::thread sender([] {
    for (int i = 0; i < 20; ++i) DbNotifySend(kDbNotifyFileRefreshed, i);
    DbNotifyPost(kDbNotifyFileRefreshed, 20);
  });
  // The UI thread waits here without pumping events, so DbNotifySend must not wait for delivery;
  // otherwise the two threads would block each other.
  sender.join();
  // 20 notifications sent and one posted make 21. Their values 0 to 20 must arrive in the order of
  // the calls, with the posted one last.
  ASSERT_TRUE(PumpUntil([&] { return recorder.seen.size() == 21; }, 2s));
  EXPECT_TRUE(recorder.onUiThread);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(recorder.seen[static_cast<std::size_t>(i)], i);
  // Closed and drained while the dispatcher is still installed, so that no queued delivery is left
  // for a later test.
  dispatcher->Close();
  QCoreApplication::processEvents();
}

}  // namespace
