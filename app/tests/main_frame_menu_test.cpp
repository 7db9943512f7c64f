// The main window's menus, toolbars and accelerators in each variant, and which commands
// this build connects.
#include <QKeySequence>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest/QTest>
#include <set>

#include "app/command_ids.h"
#include "app/program_version.h"
#include "app/shell_services.h"
#include "support/frame_test_support.h"
#include "toolkit/program_strings.h"
#include "toolkit/sys_settings.h"

namespace {

QStringList MenuTitles(const QMainWindow& frame) {
  QStringList titles;
  for (QAction* action : frame.menuBar()->actions()) titles.append(action->text());
  return titles;
}

// Walks the menu tree with a queue: an action that has a submenu is replaced by the submenu's
// actions, and the others give their command id. Actions with id 0 are left out. A command that
// appears in several menus, such as kCmdLoadConfig, is counted once because the result is a set.
std::set<int> MenuCommandIds(const QMainWindow& frame) {
  std::set<int> ids;
  QList<QAction*> pending = frame.menuBar()->actions();
  while (!pending.isEmpty()) {
    QAction* action = pending.takeFirst();
    if (QMenu* menu = action->menu())
      pending.append(menu->actions());
    else if (const int id = CommandIdOf(action))
      ids.insert(id);
  }
  return ids;
}

// Gives each test empty services, so by default no optional part of the program is connected. The
// scopes are declared after the objects they install and are therefore destroyed first.
class MainFrameMenuTest : public testing::Test {
 protected:
  MainFrameMenuTest() { InstallProgramStrings(); }
  // The settings outlive a single test, so the defaults are put back; otherwise an expert or
  // manufacturing menu would carry over into the next one.
  ~MainFrameMenuTest() override { ApplyFrameSettings({}); }

  std::shared_ptr<ShellServices> services_ = std::make_shared<ShellServices>();
  ShellServicesScope servicesScope_{services_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope promptScope_{prompts_};
};

// Builds a frame for each combination of edition, channel menu, Kavix and manufacturing, and
// compares titles, commands, toolbars and shortcuts. The expected titles are in menu bar order, so
// a menu in the wrong place fails as well as a missing one.
TEST_F(MainFrameMenuTest, VariantsKeepTheirMenusItemsAndToolbars) {
  struct Case {
    const char* name;
    bool expert;
    std::int32_t channelMenu;
    std::int32_t kavix;
    bool manufacturing;
    QStringList titles;
  };
  const QStringList all = {"&File",   "&View",   "&Operations", "PID",  "Calibration",
                           "Logging", "Channel", "Comm",        "&Help"};
  const Case cases[] = {
      {"expert, everything", true, 1, 1, true, all},
      {"standard, everything", false, 1, 1, true, all},
      {"no channel menu",
       true,
       0,
       1,
       false,
       {"&File", "&View", "&Operations", "PID", "Calibration", "Logging", "Comm", "&Help"}},
      // Without the channel menu the PID menu must still be the one that goes.
      {"no channel menu, no Kavix",
       false,
       0,
       0,
       false,
       {"&File", "&View", "&Operations", "Calibration", "Logging", "Comm", "&Help"}},
      {"no Kavix",
       true,
       1,
       0,
       false,
       {"&File", "&View", "&Operations", "Calibration", "Logging", "Channel", "Comm", "&Help"}},
  };
  // These commands must be in the expert menu and must be absent from the standard one, whatever
  // the other options are.
  const std::set<int> expertOnly = {
      kCmdConfigurationWizard, kCmdTransmitWaveform, kCmdLoadControlPanel, kCmdA2dFft, kCmdHistFft,
      kCmdDecodeHighSpeedLog,  kCmdHighSpeedLogging};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyFrameSettings({.expert = c.expert, .manufacturing = c.manufacturing});
    // The options take Kavix first and the channel menu second, the reverse of the order in Case.
    // Both are plain integers, so swapping them would still compile.
    CMainFrame frame(TestFrameOptions(c.kavix, c.channelMenu));

    // The expert and the standard edition are built from different menu resources, 128 and 1008.
    EXPECT_EQ(frame.MenuResource(), c.expert ? 128 : 1008);
    EXPECT_EQ(MenuTitles(frame), c.titles);
    const std::set<int> ids = MenuCommandIds(frame);
    for (int id : expertOnly) EXPECT_EQ(ids.count(id), c.expert ? 1u : 0u) << id;
    // Needs both conditions: the standard case with everything switched on has Kavix but still
    // must not offer this command.
    EXPECT_EQ(ids.count(kCmdSaveKavixData), c.expert && c.kavix ? 1u : 0u);
    EXPECT_EQ(ids.count(kCmdManufacturing), c.manufacturing ? 1u : 0u);
    EXPECT_EQ(ids.count(kCmdAllChannels), c.channelMenu ? 1u : 0u);
    // The channel toolbar is not made at all without the channel menu, while the main and comm
    // toolbars are there in each case.
    EXPECT_EQ(frame.Toolbar(kChannelToolbarBand) != nullptr, c.channelMenu != 0);
    ASSERT_NE(frame.Toolbar(kMainToolbarBand), nullptr);
    ASSERT_NE(frame.Toolbar(kCommToolbarBand), nullptr);

    // Accelerators exist in the expert menu only; its key hints stay in its item texts.
    int shortcuts = 0;
    // Counts key sequences and not actions: Load Config has two, Ctrl+O and Ctrl+L, which with
    // Ctrl+N, Ctrl+S and Ctrl+P makes 5.
    for (QAction* action : CommandActions(&frame)) shortcuts += action->shortcuts().size();
    EXPECT_EQ(shortcuts, c.expert ? 5 : 0);
    const QList<QAction*> load = MenuItemsOf(frame, kCmdLoadConfig);
    // Load Config stands in the menus twice with different texts. The test stops here on another
    // count, because both entries are indexed below.
    ASSERT_EQ(load.size(), 2);
    // The part after the tab is the key hint, which the standard edition leaves out together with
    // the key itself.
    EXPECT_EQ(load[0]->text(), c.expert ? "&Load Config...\tCtrl+L" : "&Load Config...");
    EXPECT_EQ(load[1]->text(), "Load Configuration From File...");
    if (c.channelMenu) {
      EXPECT_EQ(MenuItemsOf(frame, kCmdChannelToolbar).value(0)->text(),
                c.expert ? "Show Chan Toolbar" : "Show Channel Toolbar");
    }
  }
}

// Collects the keys from the actions attached to the frame itself, with the command and state
// behind each one. Comparing whole maps catches a missing key, an extra one and a wrong target
// alike. Ctrl+N and Ctrl+P are present but disabled.
TEST_F(MainFrameMenuTest, AcceleratorsReachTheirCommandsAndNewDoesNothing) {
  ApplyFrameSettings({.expert = true});
  CMainFrame frame(TestFrameOptions());
  std::map<QString, std::pair<int, bool>> keys;  // key -> command, enabled
  for (QAction* action : frame.actions())
    for (const QKeySequence& key : action->shortcuts())
      keys[key.toString()] = {CommandIdOf(action), action->isEnabled()};
  const std::map<QString, std::pair<int, bool>> expected = {
      {"Ctrl+N", {kCmdFileNew, false}},   {"Ctrl+O", {kCmdLoadConfig, true}},
      {"Ctrl+L", {kCmdLoadConfig, true}}, {"Ctrl+S", {kCmdSaveConfig, true}},
      {"Ctrl+P", {kCmdPrint, false}},
  };
  EXPECT_EQ(keys, expected);
}

TEST_F(MainFrameMenuTest, CommandsOfPartsNotInThisBuildAreThereAndDisabled) {
  ApplyFrameSettings({.expert = true, .manufacturing = true});
  // The fixture's services are still empty here, so commands that depend on a connected part have
  // nothing to run.
  CMainFrame frame(TestFrameOptions());
  // Open every menu as the operator would, so the processors apply their states too.
  for (QMenu* menu : frame.findChildren<QMenu*>()) emit menu->aboutToShow();

  const int disabled[] = {kCmdFileNew,
                          kCmdTargetClone,
                          kCmdPrint,
                          kCmdPrintPreview,
                          kCmdPrintSetup,
                          kCmdProgramOptions,
                          kCmdOperatingData,
                          kCmdPidDiagnostics,
                          kCmdSaveControlPanel,
                          kCmdLoadControlPanel,
                          kCmdA2dFft,
                          kCmdHistFft,
                          kCmdTransmitWaveform,
                          kCmdUpgradeSoftware,
                          kCmdKavixInitialization,
                          kCmdSaveKavixData,
                          kCmdLinearizationTable,
                          kCmdReceiveReferenceWaveform,
                          kCmdCalibratePwmOutput,
                          kCmdCalibrateDacOutput,
                          kCmdCalibrateAuxInput,
                          kCmdTestFrequencyOutput,
                          kCmdCommSetup,
                          kCmdManufacturing,
                          kCmdAbout};
  for (int id : disabled) {
    const QList<QAction*> items = MenuItemsOf(frame, id);
    // The item must exist as well as be disabled; with an empty list the loop below would check
    // nothing.
    ASSERT_FALSE(items.isEmpty()) << id;
    for (QAction* item : items) EXPECT_FALSE(item->isEnabled()) << id;
  }
  // These commands work without any connected service, including the resets and the configuration
  // commands, although no instrument is connected in this test.
  const int enabled[] = {kCmdLoadConfig,    kCmdSaveConfig,          kCmdExit,
                         kCmdMainToolbar,   kCmdCommToolbar,         kCmdChannelToolbar,
                         kCmdStatusBar,     kCmdResetTotalizers,     kCmdResetFlowmeter,
                         kCmdConfiguration, kCmdConfigurationWizard, kCmdChannel1,
                         kCmdChannel2,      kCmdAllChannels,         kCmdLoggingEnable,
                         kCmdLoggingSetup,  kCmdHighSpeedLogging,    kCmdDecodeHighSpeedLog};
  for (int id : enabled)
    for (QAction* item : MenuItemsOf(frame, id)) EXPECT_TRUE(item->isEnabled()) << id;
}

// The counterpart of the test above: each case connects one service and expects the items of its
// command to become enabled.
TEST_F(MainFrameMenuTest, ACommandIsEnabledOnceItsPartIsConnected) {
  struct Case {
    int commandId;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*connect)(ShellServices&);
  };
  const Case cases[] = {
      {kCmdProgramOptions, [](ShellServices& s) { s.runPreferences = [] {}; }},
      {kCmdCommSetup, [](ShellServices& s) { s.runCommSetup = [] { return false; }; }},
      {kCmdAbout, [](ShellServices& s) { s.runAbout = [] {}; }},
      {kCmdTargetClone,
       [](ShellServices& s) {
         s.cloneTargetFlash = [](const std::string&, bool) { return true; };
       }},
      {kCmdUpgradeSoftware,
       [](ShellServices& s) {
         s.createSoftwareUpgrade = [] { return std::unique_ptr<ISoftwareUpgrade>(); };
       }},
      {kCmdTransmitWaveform, [](ShellServices& s) { s.runTxWaveformSheet = [] {}; }},
      {kCmdLinearizationTable,
       [](ShellServices& s) {
         s.createFlowRateCalibration = [] { return std::unique_ptr<IFlowRateCalibration>(); };
       }},
      {kCmdSaveControlPanel,
       [](ShellServices& s) {
         s.createSaveControlPanel = [](QWidget*) { return static_cast<QWidget*>(nullptr); };
       }},
      {kCmdKavixInitialization, [](ShellServices& s) { s.runKavixWizard = [](int) { return 0; }; }},
      {kCmdCalibrateDacOutput,
       [](ShellServices& s) { s.runOutputCalibrationWizard = [](int, const UnitInfo&) {}; }},
      {kCmdTestFrequencyOutput, [](ShellServices& s) { s.runFrequencyOutputTest = [] {}; }},
      {kCmdManufacturing, [](ShellServices& s) { s.openManufacturingDialog = [] {}; }},
  };
  ApplyFrameSettings({.expert = true, .manufacturing = true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandId);
    // Made afresh for each case, so a part connected by an earlier case cannot enable the command
    // under test. The inner scope covers the fixture's services until the end of the case.
    auto services = std::make_shared<ShellServices>();
    c.connect(*services);
    // Installed before the frame is made and declared before it, so the services stay in place
    // until the frame is gone.
    const ShellServicesScope scope(services);
    CMainFrame frame(TestFrameOptions());
    for (QMenu* menu : frame.findChildren<QMenu*>()) emit menu->aboutToShow();
    const QList<QAction*> items = MenuItemsOf(frame, c.commandId);
    // Does not stop the test on failure, so the remaining cases still run.
    EXPECT_FALSE(items.isEmpty());
    for (QAction* item : items) EXPECT_TRUE(item->isEnabled());
  }
}

TEST_F(MainFrameMenuTest, TitleCarriesTheVersionAndThePortGiven) {
  // Port 0 stands for no port given and adds nothing to the title; port 3 adds " - Com3".
  for (std::int32_t port : {0, 3}) {
    MainFrameOptions options = TestFrameOptions();
    options.startup.comPort = port;
    CMainFrame frame(options);
    const QString expected =
        QString::fromStdString("QuorinLink (Version: " + ProgramShortVersion() + ")") +
        (port ? QString(" - Com3") : QString());
    EXPECT_EQ(frame.windowTitle(), expected);
  }
}

// Started for one port, the set-up sheet moves the program to another: the title follows
// (the settings' section moved with the save, see the settings' own tests).
TEST_F(MainFrameMenuTest, TheTitleFollowsThePortTheSettingsMovedTo) {
  // Makes the settings belong to port 999, matching the port the frame is started with below. The
  // last line of the test sets it back to 0 for the tests that follow.
  SetSysSettingsCommandLine(999, 0);
  {
    // The inner block destroys the frame and the sheet before the command line port is set back.
    MainFrameOptions options = TestFrameOptions();
    options.startup.comPort = 999;
    CMainFrame frame(options);
    EXPECT_TRUE(frame.windowTitle().endsWith(" - Com999"));
    // Works on a copy, as a set-up sheet would: the port changes for the program when the copy is
    // saved, not when its field is assigned.
    CSysSettings sheet(GetSysSettings());
    sheet.comPort = 7;
    EXPECT_TRUE(sheet.SaveToRegistry());
    // The title may change a little later than the save, so this keeps running the event loop
    // until it does or the wait times out.
    QTRY_VERIFY(frame.windowTitle().endsWith(" - Com7"));
  }
  SetSysSettingsCommandLine(0, 0);
}

TEST_F(MainFrameMenuTest, BandsAndStatusBarFollowTheirItems) {
  MainFrameOptions options = TestFrameOptions();
  options.startup.resourceLibraryPath = "/opt/edition.rcc";
  CMainFrame frame(options);
  // The checks below use isHidden(), which tells a toolbar's own state; isVisible() would also
  // require the frame to be on screen.
  QToolBar* comm = frame.Toolbar(kCommToolbarBand);

  // Started with an edition's resources: the comm toolbar is hidden and unchecked.
  EXPECT_TRUE(comm->isHidden());
  EXPECT_EQ(frame.States().Checked(kCmdCommToolbar), false);
  EXPECT_EQ(frame.States().Checked(kCmdMainToolbar), true);

  // The command toggles the band, so from the hidden start it shows the toolbar. The toolbar, the
  // stored state and each menu item must agree afterwards.
  frame.OnCommand(kCmdCommToolbar);
  EXPECT_FALSE(comm->isHidden());
  EXPECT_EQ(frame.States().Checked(kCmdCommToolbar), true);
  for (QAction* item : MenuItemsOf(frame, kCmdCommToolbar)) EXPECT_TRUE(item->isChecked());

  // The main toolbar starts out shown, so the same kind of command takes it the other way, to
  // hidden and unchecked.
  frame.OnCommand(kCmdMainToolbar);
  EXPECT_TRUE(frame.Toolbar(kMainToolbarBand)->isHidden());
  EXPECT_EQ(frame.States().Checked(kCmdMainToolbar), false);
  for (QAction* item : MenuItemsOf(frame, kCmdMainToolbar)) EXPECT_FALSE(item->isChecked());

  EXPECT_EQ(frame.States().Checked(kCmdStatusBar), true);
  // The status bar goes through the same toggle, from shown to hidden.
  frame.OnCommand(kCmdStatusBar);
  EXPECT_TRUE(frame.statusBar()->isHidden());
  EXPECT_EQ(frame.States().Checked(kCmdStatusBar), false);
}

TEST_F(MainFrameMenuTest, ChannelItemsStoreTheirAddressAndOnlyTheChosenIsChecked) {
  CMainFrame frame(TestFrameOptions());
  // All Channels stores 127, Channel 1 stores 122 and Channel 2 stores 123. Each step therefore
  // changes both the address and the checked item left by the step before.
  for (auto [id, address] : {std::pair{kCmdAllChannels, 127}, std::pair{kCmdChannel1, 122},
                             std::pair{kCmdChannel2, 123}}) {
    SCOPED_TRACE(id);
    frame.OnCommand(id);
    // Looks at the settings in use, while the next check loads them anew; a choice that was kept
    // in memory but not saved would pass here and fail there.
    EXPECT_EQ(GetSysSettings().comPortAddress, address);
    EXPECT_EQ(CSysSettings().comPortAddress, address);  // saved: a fresh load reads it
    for (int other : {kCmdChannel1, kCmdChannel2, kCmdAllChannels}) {
      // Holds for all three commands after each choice: with address 122 stored, the Channel 1
      // actions are checked and those of Channel 2 and All Channels are not.
      for (QAction* action : ActionsOf(frame, other)) EXPECT_EQ(action->isChecked(), other == id);
    }
  }
}

}  // namespace
