// Command processors: the registry's routing order, the menu-state pass, and the PID
// menu's processor with its Kavix wizard, panel and data commands.
#include <QMenu>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/cmd_proc_pid.h"
#include "app/command_ids.h"
#include "app/shell_services.h"
#include "comm/target_data_mgr.h"
#include "support/frame_test_support.h"
#include "toolkit/id_exception.h"
#include "toolkit/program_strings.h"

namespace {

// Handles the commands it is given, and records every message it sees.
class RecordingProcessor : public ICmdProcessor {
 public:
  // The log is held by reference, so several processors write into one list and a test can read
  // the order in which they were reached. The list has to outlive the processors.
  RecordingProcessor(std::vector<std::pair<char, std::uint32_t>>& log, char name,
                     std::vector<int> handles)
      : log_(log), name_(name), handles_(std::move(handles)) {}

  bool ProcessWindowMessage(CmdWindow, std::uint32_t message, std::uintptr_t wparam, std::intptr_t,
                            std::intptr_t&, std::uint32_t mapId) override {
    // Routed messages are expected to carry map id 0.
    EXPECT_EQ(mapId, 0u);
    log_.emplace_back(name_, message);
    // Only WM_COMMAND can be claimed. For another message, such as WM_INITMENUPOPUP, the result is
    // false whatever the handles are, so routing carries on to the next processor.
    return message == WM_COMMAND &&
           std::find(handles_.begin(), handles_.end(), static_cast<int>(wparam)) != handles_.end();
  }
  // A 0 in place of a message number marks an UpdateUI call in the shared log.
  void UpdateUI() override { log_.emplace_back(name_, 0); }

 private:
  std::vector<std::pair<char, std::uint32_t>>& log_;
  char name_;
  std::vector<int> handles_;
};

// No call registers the two processors: constructing them is enough, and the order of construction
// is the routing order. The first sits in a unique_ptr so that it can be destroyed in the middle
// of the test.
TEST(CmdProcessorRegistryTest, RoutesToTheFirstRegisteredAndReachesEveryoneWithMenuUpdates) {
  std::vector<std::pair<char, std::uint32_t>> log;
  auto first = std::make_unique<RecordingProcessor>(log, 'a', std::vector<int>{100});
  RecordingProcessor second(log, 'b', std::vector<int>{100, 200});
  std::intptr_t result = 0;

  // Both processors handle 100, so a log holding just 'a' shows that routing stops at the first
  // one that returns true.
  EXPECT_TRUE(RouteToCommandProcessors(nullptr, WM_COMMAND, 100, 0, result));
  EXPECT_EQ(log, (std::vector<std::pair<char, std::uint32_t>>{{'a', WM_COMMAND}}));

  log.clear();
  EXPECT_TRUE(RouteToCommandProcessors(nullptr, WM_COMMAND, 200, 0, result));
  EXPECT_FALSE(RouteToCommandProcessors(nullptr, WM_COMMAND, 300, 0, result));
  EXPECT_FALSE(RouteToCommandProcessors(nullptr, WM_INITMENUPOPUP, 0, 0, result));
  UpdateCommandProcessors();
  // In call order: 200 is refused by 'a' and taken by 'b', 300 is refused by both, the menu
  // message reaches both, and UpdateCommandProcessors adds the two 0 entries.
  EXPECT_EQ(log, (std::vector<std::pair<char, std::uint32_t>>{{'a', WM_COMMAND},
                                                              {'b', WM_COMMAND},
                                                              {'a', WM_COMMAND},
                                                              {'b', WM_COMMAND},
                                                              {'a', WM_INITMENUPOPUP},
                                                              {'b', WM_INITMENUPOPUP},
                                                              {'a', 0},
                                                              {'b', 0}}));

  // A destroyed processor leaves the list; the next one gets its commands.
  first.reset();
  EXPECT_EQ(CmdProcessorRegistry(), std::vector<ICmdProcessor*>{&second});
  log.clear();
  EXPECT_TRUE(RouteToCommandProcessors(nullptr, WM_COMMAND, 100, 0, result));
  EXPECT_EQ(log, (std::vector<std::pair<char, std::uint32_t>>{{'b', WM_COMMAND}}));
}

class CmdProcPidTest : public testing::Test {
 protected:
  CmdProcPidTest() {
    DbNotifyReset();
    // The mode is recorded before the error is thrown, so a test can check it for a failing wizard
    // too. The body runs after the scopes have installed the services, and fills them in through
    // the same shared pointer.
    services_->runKavixWizard = [this](int mode) {
      wizardModes_.push_back(mode);
      if (wizardError_) std::rethrow_exception(wizardError_);
      return 1;
    };
    services_->saveKavixInitData = [this](const FlashFileRecordPtr& data) {
      saved_.push_back(data);
    };
  }

  // Sends the command straight to the processor, past the registry. The return value tells whether
  // the processor took it.
  bool Command(int id) {
    std::intptr_t result = 0;
    return pid_.ProcessWindowMessage(nullptr, WM_COMMAND, static_cast<std::uintptr_t>(id), 0,
                                     result, 0);
  }

  std::shared_ptr<ShellServices> services_ = std::make_shared<ShellServices>();
  ShellServicesScope servicesScope_{services_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>();
  PromptServiceScope promptScope_{prompts_};
  std::shared_ptr<ScriptedFileQuestions> keys_ = std::make_shared<ScriptedFileQuestions>();
  ConfigFileDialogsScope keysScope_{keys_};
  std::vector<int> wizardModes_;
  std::exception_ptr wizardError_;
  std::vector<FlashFileRecordPtr> saved_;
  // Declared last, so it is built after the service, prompt and dialog scopes are in place and
  // destroyed before they are undone.
  CCmdProcPID pid_;
};

TEST_F(CmdProcPidTest, KavixWizardRunsInModeOneWithShiftAndReportsItsErrors) {
  struct Case {
    const char* name;
    bool shift;
    std::exception_ptr error;
    std::uint32_t shownTextId;  // 0: the exception's own text or no box
    std::string shownText;
  };
  // exception_ptr lets one table hold errors of different types. IdException carries a text id,
  // which is looked up in the program strings, while the runtime_error is shown with its own text
  // and id 0.
  const Case cases[] = {
      {"plain", false, nullptr, 0, ""},
      {"shift", true, nullptr, 0, ""},
      {"error with a text id", false, std::make_exception_ptr(IdException(18293)), 18293,
       "Unable to retrieve the Kavix data"},
      {"other error", false, std::make_exception_ptr(std::runtime_error("disk full")), 0,
       "disk full"},
  };
  InstallProgramStrings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wizardModes_.clear();
    keys_->Hold({.shift = c.shift});
    wizardError_ = c.error;
    // The prompt object keeps its requests across the cases, so each case compares with the count
    // before it. The last case, for example, starts at 1 because the text id error has already
    // shown a box.
    const std::size_t before = prompts_->AskedCount();

    // The command counts as handled even when the wizard throws: the error ends in a message box
    // and does not leave the processor.
    EXPECT_TRUE(Command(kCmdKavixInitialization));

    EXPECT_EQ(wizardModes_, std::vector<int>{c.shift ? 1 : 0});
    const std::vector<PromptRequest> asked = prompts_->Asked();
    if (c.shownText.empty()) {
      EXPECT_EQ(asked.size(), before);
    } else {
      // An ASSERT, because back() on an empty list would be undefined.
      ASSERT_EQ(asked.size(), before + 1);
      EXPECT_EQ(asked.back().textId, c.shownTextId);
      EXPECT_EQ(asked.back().text, c.shownText);
      EXPECT_EQ(asked.back().type, MB_OK);
    }
  }
}

TEST_F(CmdProcPidTest, SavingWithoutKavixDataShowsTheErrorAndTheItemIsDisabled) {
  InstallProgramStrings();
  // The object is not passed to the processor, which finds it all the same. It lives as long as
  // this test, and the menu test below relies on there being none.
  CTargetDataMgr data;
  ASSERT_TRUE(data.SetUnitInfo(UnitBytes({})));  // an instrument without file 18

  EXPECT_TRUE(Command(kCmdSaveKavixData));
  EXPECT_TRUE(saved_.empty());
  EXPECT_EQ(AskedTextIds(*prompts_), std::vector<std::uint32_t>{kTextNoKavixData});

  pid_.UpdateUI();
  EXPECT_EQ(pid_.States().Enabled(kCmdSaveKavixData), false);

  // With the data the item is enabled and the data is handed on.
  data.SetRecord(18, MakeSealedRecord(18, 64));
  // UpdateUI runs again to take in the new record before the state is read.
  pid_.UpdateUI();
  EXPECT_EQ(pid_.States().Enabled(kCmdSaveKavixData), true);
  EXPECT_TRUE(Command(kCmdSaveKavixData));
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0], data.KavixCfgRecord());
}

TEST_F(CmdProcPidTest, StatesGoToTheOpeningMenuAndTheMessageGoesOn) {
  // UpdateUI works out the states first; the menu message then applies them to the actions, which
  // are matched by the command id set on them.
  pid_.UpdateUI();
  QMenu menu;
  QAction* kavix = menu.addAction("Kavix Initialization...");
  SetCommandId(kavix, kCmdKavixInitialization);
  QAction* save = menu.addAction("Save Kavix Initialization Data...");
  SetCommandId(save, kCmdSaveKavixData);
  QAction* panel = menu.addAction("PID Diagnostics");
  SetCommandId(panel, kCmdPidDiagnostics);
  // Both actions start in the opposite of the expected state, so the checks below can pass only if
  // the message changed them.
  kavix->setEnabled(false);
  save->setEnabled(true);

  std::intptr_t result = 0;
  // The menu pointer travels in wparam. The result is false although the menu was updated, so that
  // later processors can set their own items in it.
  EXPECT_FALSE(pid_.ProcessWindowMessage(nullptr, WM_INITMENUPOPUP,
                                         reinterpret_cast<std::uintptr_t>(&menu), 0, result, 0));
  EXPECT_TRUE(kavix->isEnabled());
  EXPECT_FALSE(save->isEnabled());  // no data object, no data
  // No PID panel in this build: the item is there, disabled and unchecked.
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_FALSE(panel->isChecked());

  // A command that belongs to another processor is left unhandled.
  EXPECT_FALSE(Command(kCmdResetTotalizers));
}

}  // namespace
