/*
 * Builds the main window from menu and toolbar resources and runs its commands. Menu items,
 * toolbar buttons and accelerators carry only a command id; a click goes through OnCommand to the
 * command table, or to the command processors when the table has no entry. UpdateCommandStates
 * asks each entry whether it is available and applies the result to all the actions at once,
 * driven by a slow timer, a short delayed refresh and the commands themselves. Database
 * notifications bring in link and instrument changes, and a newly identified instrument is checked
 * before held notifications are released.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <exception>

#include "app/cmd_proc_logging.h"
#include "app/cmd_proc_pid.h"
#include "app/command_ids.h"
#include "app/main_menu.h"
#include "app/main_toolbars.h"
#include "app/modeless_windows.h"
#include "app/program_resources.h"
#include "app/program_version.h"
#include "app/quorin_link_view.h"
#include "app/quorin_status_bar.h"
#include "app/shell_services.h"
#include "app/view_services.h"
#include "comm/high_speed_logging.h"
#include "comm/modbus_thread.h"
#include "comm/quorin_protocol.h"
#include "comm/serial_monitor.h"
#include "comm/target_data_mgr.h"
#include "comm/target_data_services.h"
#include "comm/ui/target_diagnostics_service.h"
#include "config/config_file_dialogs.h"
#include "config/hmi_plugin_host.h"
#include "config/linearization_table.h"
#include "config/quorin_hmi_data.h"
#include "platform/ini_file.h"
#include "toolkit/crash_dump.h"
#include "toolkit/printf_arguments.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"
#include "toolkit/sys_settings.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/startup_aware.h"
#include "toolkit/ui_hooks.h"
#include "views/view_main.h"

namespace {

// String-table ids of the texts this window shows.
enum : std::uint32_t {
  kTextTitle = 1,  // "QuorinLink (Version: %s)"
  kTextProductName = 3,
  kTextResetFlowmeter = 18027,  // "Are you sure you want to reset the flowmeter?"
  kTextResetTotalizers = 18028,
  kTextCommToolbarTitle = 18042,     // "Comm:"
  kTextChannelToolbarTitle = 18037,  // "Channel:"
  kTextHexFilter = 18096,
  kTextMaroviLink = 18102,
  kTextFirmwareCorrupted = 18112,
  kTextLoadingUnitInfo = 18120,
  kTextNoConfigEditors = 18132,
  kTextNoConfigWizards = 18133,
  kTextCodeFileFilter = 18192,
  kTextOtpCorrupted = 18251,
  kTextLinearizationFailed = 18294,
  kTextExitProgramQuestion = 18313,
  kTextUpgradeFirmwareQuestion = 18314,
  kTextMainViewFlowData = 18085,
  kTextMainViewA2dData = 18015,
  kTextMainViewBothData = 18084,
};

// The argument "Reset Flowmeter..." sends with the restart command.
constexpr std::uint32_t kRestartArgument = 6605;

// What no event announces (a setting changed by the remote control) is looked at this often.
constexpr std::chrono::milliseconds kStateRefreshInterval{1000};
// Causes within this long of each other share one refresh.
constexpr std::chrono::milliseconds kStateRefreshDelay{20};
// How long closing waits for the queued register write to be taken by the worker.
constexpr std::chrono::milliseconds kCloseWriteWait{1000};

// Set at the end of the constructor and cleared by Exit, closeEvent or the destructor, whichever
// comes first, so it can be null while the frame object still exists.
CMainFrame* g_mainWindow = nullptr;

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

QString TranslateMenuText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return QString::fromUtf8(TranslateText(utf8.constData()));
}

// The title format with its "%s" filled in; only "%s" and "%%" are read, so an edition's
// title text cannot make the formatting read arguments that are not there.
// The title format with the version in its one "%s"; the format as it stands when it
// holds anything else to fill.
std::string FormatTitle(std::string_view format, std::string_view version) {
  return FormatChecked(format, {version}).value_or(std::string(format));
}

// A menu text as a button's tool tip: without the key hint and the mnemonic marks.
QString PlainMenuText(const QString& text) {
  // "&Save && Exit\tCtrl+S" becomes "Save & Exit": the tab and what follows go first, then each
  // doubled mark is parked as \x01 so that removing the single marks cannot take it along.
  QString plain = text.section(QLatin1Char('\t'), 0, 0);
  plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  plain.remove(QLatin1Char('&'));
  plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return plain;
}

// Sets a flag for its lifetime.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// The popups of the menu bar and their submenus.
QList<QMenu*> MenuBarPopups(const QMenuBar* bar) {
  QList<QMenu*> menus;
  // A breadth-first walk: the bar's own menus come before their submenus, because the entries of a
  // menu join the end of the queue.
  QList<QAction*> pending = bar->actions();
  while (!pending.isEmpty()) {
    if (QMenu* menu = pending.takeFirst()->menu()) {
      menus.append(menu);
      pending.append(menu->actions());
    }
  }
  return menus;
}

// The rebar band a toolbar command switches: 0xEB01 to 0xEB03 for 59408 to 59410.
int BandOfCommand(int commandId) { return 0xEB00 + (commandId - 59407); }

// Both the tag and the format version must match before the other fields of the unit information
// are relied on.
bool IsValidUnit(const UnitInfo& unit) {
  return unit.Tag() == "QRNE" && unit.FormatVersion() == UnitInfo::kFormatVersion;
}

// The worker is still reading the instrument's information: busy, with requests waiting.
bool IsLoadingUnitInformation(const CTargetDataMgr& data) {
  CModbusThread* worker = data.Worker();
  return worker && worker->IsBusy() && worker->Queue().PendingCount() > 0;
}

}  // namespace

MainFrameOptions MainFrameOptions::FromProgram() {
  MainFrameOptions options;
  options.startup = GetStartupOptions();
  options.edition = GetEditionOptions();
  // Without the key in the INI file this is 0, which leaves out both the channel menu and the
  // channel toolbar.
  options.channelMenu = static_cast<std::int32_t>(
      platform::IniFile(ProgramIniPath()).GetPrivateProfileInt("Configuration", "ChannelMenu", 0));
  options.editionIcon = LoadEditionIcon(kEditionIconId);
  options.tabBranding = LoadProgramPicture(kTabStripPictureId);
  return options;
}

// The order matters: menus and toolbars must exist before ConnectActions collects their actions,
// and the command table must be filled before the first UpdateCommandStates, since the toolbar
// buttons and accelerators start out disabled.
CMainFrame::CMainFrame(MainFrameOptions options, QWidget* parent)
    : QMainWindow(parent), CDbNotify(kDbNotifyDefaultPriority), options_(std::move(options)) {
  const CSysSettings& settings = GetSysSettings();
  menuResource_ = settings.expertModeMenu != 0 ? kExpertMenuResource : kStandardMenuResource;
  // Toolbars are switched by their commands, whose check marks follow them.
  setContextMenuPolicy(Qt::NoContextMenu);

  // A start-up port of 0 keeps the port out of the title for the whole run, because
  // FollowPortInTitle changes only a title that already shows one.
  titlePort_ = options_.startup.comPort;
  SetTitle();
  if (!options_.editionIcon.isNull()) setWindowIcon(options_.editionIcon);
  if (const auto& showSplash = GetShellServices()->showSplash) showSplash(this);

  CreateMenus();
  // The menu bar has a row of its own; the toolbars share the row below it.
  CreateToolbar(kMainToolbarResource, kMainToolbarBand, 0);
  CreateToolbar(kCommToolbarResource, kCommToolbarBand, kTextCommToolbarTitle);
  if (options_.channelMenu != 0)
    CreateToolbar(kChannelToolbarResource, kChannelToolbarBand, kTextChannelToolbarTitle);
  CreateStatusBarPane();
  CreateMainView();

  wizardAllowed_ = settings.enableWizardConfig != 0;
  // An edition brings its own set-up; its users do not see the comm toolbar at first.
  if (!options_.startup.resourceLibraryPath.empty()) Toolbar(kCommToolbarBand)->hide();

  // The program's command processors, in registry order.
  processors_.push_back(std::make_unique<CCmdProcLogging>());
  processors_.push_back(std::make_unique<CCmdProcPID>());
  ConnectCommands();
  ConnectActions();
  connect(&stateTimer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
  // Two timers share one slot: this one repeats for changes nobody announces, the single-shot one
  // below answers known causes quickly.
  stateTimer_.start(kStateRefreshInterval);
  stateRefreshSoon_.setSingleShot(true);
  connect(&stateRefreshSoon_, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
  focusWatch_ =
      connect(qApp, &QApplication::focusChanged, this, [this] { ScheduleCommandStates(); });
  // Installed on the application, not on the frame, so that eventFilter also sees other top-level
  // windows being shown and hidden.
  qApp->installEventFilter(this);
  UpdateCommandStates();

  // From here on GetMainWindow and posted commands reach this frame; until then they find no
  // window.
  g_mainWindow = this;
  SetMainWindowGone(false);
  // Queued, so the start-up work begins only when the event loop runs and the constructor has
  // returned.
  QMetaObject::invokeMethod(this, &CMainFrame::OnAppStartup, Qt::QueuedConnection);
}

CMainFrame::~CMainFrame() {
  // The widgets going away move the focus: nothing of the frame may answer that any more.
  disconnect(focusWatch_);
  qApp->removeEventFilter(this);
  stateTimer_.stop();
  stateRefreshSoon_.stop();
  // After a normal close the pointer is already null. This covers a frame destroyed without being
  // closed, and leaves the pointer alone if it belongs to another frame.
  if (g_mainWindow == this) {
    g_mainWindow = nullptr;
    SetMainWindowGone(true);
  }
}

// --- creation ----------------------------------------------------------------------------------

void CMainFrame::SetTitle() {
  std::string title = FormatTitle(GetTranslatedString(kTextTitle), ProgramShortVersion());
  // With port 3 the title ends in " - Com3"; with 0 or a negative port nothing is added.
  if (titlePort_ > 0) title += " - Com" + std::to_string(titlePort_);
  setWindowTitle(QString::fromStdString(title));
}

// Changes the title only when both ports are positive and differ: a title showing port 3 becomes
// one showing port 5 once the settings section names 5, while a section port of 0 leaves the 3 in
// place.
void CMainFrame::FollowPortInTitle() {
  const std::int32_t sectionPort = SysSettingsSectionPort();
  if (titlePort_ > 0 && sectionPort > 0 && sectionPort != titlePort_) {
    titlePort_ = sectionPort;
    SetTitle();
  }
}

void CMainFrame::CreateMenus() {
  // The resource yields the menus as a list in bar order, so the removals below work by position
  // and must come before the menus are added to the bar.
  QList<QMenu*> menus = LoadMenuResource(menuResource_, this);
  if (!IsManufacturingSupportEnabled())
    for (QMenu* menu : menus) RemoveMenuCommand(menu, kCmdManufacturing);
  // The channel menu goes first, so that both positions are those of the resource.
  if (options_.channelMenu == 0) delete menus.takeAt(kMenuChannel);
  if (options_.edition.kavix == 0) delete menus.takeAt(kMenuPid);
  // Texts are translated before the menus join the bar; ConnectActions later reads these
  // translated texts for the tool tips.
  for (QMenu* menu : menus) {
    TranslateMenuTexts(menu, &TranslateMenuText);
    menuBar()->addMenu(menu);
  }
  // Menu items show the pictures of their toolbar buttons.
  for (QMenu* menu : MenuBarPopups(menuBar()))
    for (QAction* action : menu->actions())
      if (const QIcon image = CommandImage(CommandIdOf(action), style()); !image.isNull())
        action->setIcon(image);
}

// Creates one toolbar, registers it under its band id and returns it. Its buttons have no handler
// yet; ConnectActions connects them by way of bands_, so a toolbar created after that call would
// stay dead.
QToolBar* CMainFrame::CreateToolbar(int resourceId, int bandId, std::uint32_t titleTextId) {
  auto* bar = new QToolBar(this);
  // The band number is written in hexadecimal, so band 0xEB01 is named "Bandeb01".
  bar->setObjectName(QStringLiteral("Band%1").arg(bandId, 0, 16));
  bar->setFloatable(false);
  if (titleTextId != 0) bar->addWidget(new QLabel(Text(titleTextId), bar));
  for (const ToolbarButton& button : ToolbarResource(resourceId)) {
    // Command id 0 in the resource stands for a separator.
    if (button.commandId == 0) {
      bar->addSeparator();
      continue;
    }
    auto* action = new QAction(CommandImage(button.commandId, style()), QString(), bar);
    SetCommandId(action, button.commandId);
    action->setEnabled(false);
    // A string-table label takes precedence over a literal one; with neither the label is empty
    // and the button shows only its picture.
    const QString label = button.labelTextId != 0 ? Text(button.labelTextId)
                          : button.literalLabel   ? QString::fromUtf8(button.literalLabel)
                                                  : QString();
    action->setIconText(label);
    bar->addAction(action);
    if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
      // Three cases: no label gives the picture alone, a label without a picture gives text alone,
      // and with both the text stands beside the picture.
      tool->setToolButtonStyle(label.isEmpty()           ? Qt::ToolButtonIconOnly
                               : action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                         : Qt::ToolButtonTextBesideIcon);
    }
  }
  addToolBar(Qt::TopToolBarArea, bar);
  bands_[bandId] = bar;
  return bar;
}

void CMainFrame::CreateStatusBarPane() {
  auto* bar = new CQuorinStatusBar(this);
  bar->setSizeGripEnabled(false);
  bar->AttachStatusBar(this);
  bar->SetKavixPaneShown(options_.edition.kavix != 0);
  // Double-clicked panes ask for commands as posted messages.
  connect(bar, &CQuorinStatusBar::commandPosted, this, &CMainFrame::PostCommand);
}

// The first page is a view made here; the other two come from factories in the shell services.
void CMainFrame::CreateMainView() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  const std::vector<CQuorinLinkView::Page> pages = {
      {kTextMainViewFlowData, [](QWidget* parent) { return new CViewMain(parent); }},
      {kTextMainViewA2dData, services->createA2dDataPage},
      {kTextMainViewBothData, services->createBothDataPage},
  };
  view_ = new CQuorinLinkView(pages, options_.tabBranding, this);
  setCentralWidget(view_);
}

// Replaces the whole entry when the id is already registered, rule included. An empty `available`
// means the command is always enabled.
void CMainFrame::AddCommand(int commandId, std::function<void()> run,
                            std::function<bool()> available) {
  commands_[commandId] = FrameCommand{std::move(run), std::move(available)};
}

void CMainFrame::ConnectCommands() {
  // A command of a part this build lacks stays disabled: `available` tells.
  auto has = [](auto member) {
    // The service is looked up each time the rule is asked, not once at start-up, so a service
    // installed later enables its command at the next refresh.
    return [member] { return static_cast<bool>(GetShellServices().get()->*member); };
  };
  // Makes the pair a modeless window's command needs: a toggle that shows or hides it, and a rule
  // for its availability. Only the function pointer is captured, so the window itself is first
  // asked for when one of them runs.
  auto window = [](CModelessWindow& (*which)()) {
    return std::pair{[which] { which().Show(!which().IsVisible()); },
                     [which] { return which().IsAvailable(); }};
  };

  AddCommand(kCmdLoadConfig, [this] { LoadConfiguration(); });
  AddCommand(kCmdSaveConfig, [this] { SaveConfiguration(); });
  AddCommand(
      kCmdTargetClone, [this] { TargetClone(); }, has(&ShellServices::cloneTargetFlash));
  AddCommand(
      kCmdProgramOptions, [this] { Preferences(); }, has(&ShellServices::runPreferences));
  AddCommand(kCmdExit, [this] { Exit(); });

  AddCommand(
      kCmdOperatingData, [] { ShowTargetDiagnostics(!IsTargetDiagnosticsVisible(), -1); },
      &IsTargetDiagnosticsAvailable);
  for (auto [id, which] :
       {std::pair{kCmdSaveControlPanel, &SaveControlPanel},
        std::pair{kCmdLoadControlPanel, &LoadControlPanel}, std::pair{kCmdA2dFft, &A2dFftWindow},
        std::pair{kCmdHistFft, &HistFftWindow}}) {
    auto [toggle, available] = window(which);
    AddCommand(id, toggle, available);
  }
  // A toolbar that was not created, such as the channel toolbar with its option at 0, leaves its
  // command disabled.
  for (int id : {kCmdMainToolbar, kCmdCommToolbar, kCmdChannelToolbar})
    AddCommand(
        id, [this, id] { ToggleBand(id); },
        [this, id] { return Toolbar(BandOfCommand(id)) != nullptr; });
  AddCommand(kCmdStatusBar, [this] { ToggleStatusBar(); });

  AddCommand(kCmdResetTotalizers, [this] { ResetTotalizers(); });
  AddCommand(kCmdResetFlowmeter, [this] { ResetFlowmeter(); });
  AddCommand(kCmdConfiguration, [this] { RunConfigEditor(); });
  AddCommand(
      kCmdConfigurationWizard, [this] { RunConfigWizard(); }, [this] { return wizardAllowed_; });
  AddCommand(
      kCmdTransmitWaveform, [] { GetShellServices()->runTxWaveformSheet(); },
      has(&ShellServices::runTxWaveformSheet));
  AddCommand(
      kCmdUpgradeSoftware, [this] { UpgradeFirmware(); },
      has(&ShellServices::createSoftwareUpgrade));

  AddCommand(
      kCmdLinearizationTable, [this] { EditLinearizationTable(); },
      has(&ShellServices::createFlowRateCalibration));
  AddCommand(
      kCmdReceiveReferenceWaveform,
      [] { GetShellServices()->runSoundSpeedCalibration(HeldKeys().shift ? 2 : 0); },
      has(&ShellServices::runSoundSpeedCalibration));
  for (auto [id, kind] :
       {std::pair{kCmdCalibratePwmOutput, 1}, std::pair{kCmdCalibrateDacOutput, 2},
        std::pair{kCmdCalibrateAuxInput, 0}}) {
    // The three calibrations differ only in the number given to the wizard. Without a target data
    // manager the wizard gets default-constructed unit information.
    AddCommand(
        id,
        [kind] {
          const CTargetDataMgr* target = GetTargetDataMgr();
          GetShellServices()->runOutputCalibrationWizard(
              kind, target ? target->GetUnitInfo() : UnitInfo());
        },
        has(&ShellServices::runOutputCalibrationWizard));
  }
  AddCommand(
      kCmdTestFrequencyOutput, [] { GetShellServices()->runFrequencyOutputTest(); },
      has(&ShellServices::runFrequencyOutputTest));

  for (int id : {kCmdChannel1, kCmdChannel2, kCmdAllChannels})
    AddCommand(id, [this, id] { SelectChannel(id); });
  AddCommand(
      kCmdCommSetup, [this] { CommSetup(); }, has(&ShellServices::runCommSetup));
  // With Shift and Ctrl held, Debug crashes the program on purpose: a crash report to try.
  AddCommand(
      kCmdCommDebug,
      [this] {
        const KeyModifiers keys = HeldKeys();
        // The keys are tested before the monitor is toggled; with just one of them held the
        // command acts normally.
        if (keys.shift && keys.ctrl) CrashTest();
        ToggleSerialMonitor();
      },
      &IsSerialMonitorAvailable);

  AddCommand(
      kCmdManufacturing, [] { GetShellServices()->openManufacturingDialog(); },
      has(&ShellServices::openManufacturingDialog));
  AddCommand(
      kCmdAbout, [] { GetShellServices()->runAbout(); }, has(&ShellServices::runAbout));
  // Has to stay last: it wraps the rules registered above, and a later AddCommand for one of those
  // ids would drop the wrapper.
  AddViewCommandRules();
}

void CMainFrame::AddViewCommandRules() {
  auto also = [this](int id, std::function<bool()> rule) {
    FrameCommand& command = commands_[id];
    // The old rule is moved into the new one, so both must hold. The added rule is asked first,
    // and an old rule that is empty counts as true.
    command.available = [before = std::move(command.available), rule = std::move(rule)] {
      return rule() && (!before || before());
    };
  };
  // While a loaded snapshot is shown, what acts on the instrument waits.
  for (int id : {kCmdLoadConfig, kCmdTargetClone, kCmdConfiguration, kCmdConfigurationWizard,
                 kCmdTransmitWaveform, kCmdUpgradeSoftware, kCmdResetTotalizers, kCmdResetFlowmeter,
                 kCmdLinearizationTable, kCmdReceiveReferenceWaveform, kCmdCalibratePwmOutput,
                 kCmdCalibrateDacOutput, kCmdCalibrateAuxInput, kCmdTestFrequencyOutput})
    also(id, &IsLiveInstrumentShown);
}

// Makes an action that exists only for its shortcuts. Adding it to the frame is what makes the
// keys work there; it stays disabled until a refresh finds its command enabled.
QAction* CMainFrame::MakeAccelerator(int commandId, const QList<QKeySequence>& keys) {
  auto* action = new QAction(this);
  SetCommandId(action, commandId);
  action->setShortcuts(keys);
  action->setEnabled(false);
  addAction(action);
  return action;
}

// Must run after the menus and toolbars are built, and creates the accelerators first so that the
// frame's own action list already contains them when all the actions are gathered below.
void CMainFrame::ConnectActions() {
  // Only the expert menu has an accelerator table. Ctrl+L is what its menu item shows.
  if (menuResource_ == kExpertMenuResource) {
    MakeAccelerator(kCmdFileNew, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    MakeAccelerator(kCmdLoadConfig,
                    {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_L)});
    MakeAccelerator(kCmdSaveConfig, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    MakeAccelerator(kCmdPrint, {QKeySequence(Qt::CTRL | Qt::Key_P)});
  }

  std::map<int, QString> menuTexts;
  for (QMenu* menu : MenuBarPopups(menuBar())) {
    // States are refreshed just before a popup appears, so the operator does not see those of up
    // to a second ago. The processors then get the menu's pointer as the message's first parameter
    // and can adjust its items.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      UpdateCommandStates();
      std::intptr_t result = 0;
      RouteToCommandProcessors(this, WM_INITMENUPOPUP, reinterpret_cast<std::uintptr_t>(menu), 0,
                               result);
    });
    for (QAction* action : menu->actions())
      if (const int id = CommandIdOf(action)) menuTexts.try_emplace(id, action->text());
  }
  // The frame's own: its menus, toolbars and accelerators, not the views' context menus.
  QList<QAction*> all = actions();
  for (QMenu* menu : MenuBarPopups(menuBar())) all.append(menu->actions());
  for (const auto& [band, bar] : bands_) all.append(bar->actions());
  actions_.clear();
  for (QAction* action : all)
    if (const int id = CommandIdOf(action)) actions_.push_back({action, id});
  for (const CommandAction& entry : actions_) {
    QAction* action = entry.action;
    const int id = entry.commandId;
    // The connection captures the id and not the action, so an action's command is fixed from this
    // point on.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // Toolbar buttons explain themselves with their menu item's text.
    if (qobject_cast<QToolBar*>(action->parent()) && menuTexts.count(id))
      action->setToolTip(PlainMenuText(menuTexts[id]));
  }
}

// Null for a band that was not created; callers that cannot be sure of the band must test the
// result.
QToolBar* CMainFrame::Toolbar(int bandId) const {
  const auto it = bands_.find(bandId);
  return it == bands_.end() ? nullptr : it->second;
}

// --- commands and their states -----------------------------------------------------------------

void CMainFrame::OnCommand(int commandId) {
  // Exceptions derived from std::exception end here as a message to the operator, so they do not
  // travel through Qt's event loop, and the state refresh below still takes place.
  try {
    const auto it = commands_.find(commandId);
    if (it != commands_.end()) {
      // The rule is asked again because posted commands do not come from an enabled button, and
      // the state may have changed since the last refresh. An unavailable command is dropped
      // silently.
      if (!it->second.available || it->second.available()) it->second.run();
    } else {
      std::intptr_t result = 0;
      RouteToCommandProcessors(this, WM_COMMAND, static_cast<std::uintptr_t>(commandId), 0, result);
    }
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  // Check marks that Qt toggled on its own go back to what the state says.
  UpdateCommandStates();
}

// Returns at once; the command runs from the event loop, after the current handler has finished.
void CMainFrame::PostCommand(int commandId) {
  QMetaObject::invokeMethod(
      this, [this, commandId] { OnCommand(commandId); }, Qt::QueuedConnection);
}

void CMainFrame::ScheduleCommandStates() {
  // A running delay is not restarted, so a steady stream of causes cannot put off the refresh:
  // causes at 0, 5 and 15 ms lead to one refresh about 20 ms after the first.
  if (!stateRefreshSoon_.isActive()) stateRefreshSoon_.start(kStateRefreshDelay);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The widget test must come before the cast, as the filter sees events of all kinds of objects.
  // Only top-level windows count, and the event is always passed on.
  if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    ScheduleCommandStates();
  return QMainWindow::eventFilter(watched, event);
}

// Collects all states first and applies them to the actions in a single step at the end. Rules are
// called about once a second and on many events, so they have to be quick and must not open
// dialogs.
void CMainFrame::UpdateCommandStates() {
  // This refresh also covers whatever a pending delayed one was meant for.
  stateRefreshSoon_.stop();
  // The set-up sheet may have moved to another port, from a command or from the worker.
  FollowPortInTitle();
  for (const auto& [id, command] : commands_)
    states_.SetEnabled(id, !command.available || command.available());

  states_.SetChecked(kCmdOperatingData, IsTargetDiagnosticsVisible());
  states_.SetChecked(kCmdSaveControlPanel, IsControlPanelSaveVisible());
  states_.SetChecked(kCmdLoadControlPanel, IsControlPanelLoadVisible());
  states_.SetChecked(kCmdA2dFft, IsA2dFftWindowVisible());
  states_.SetChecked(kCmdHistFft, IsHistFftWindowVisible());
  states_.SetChecked(kCmdCommDebug, IsSerialMonitorShown());

  const CSysSettings& settings = GetSysSettings();
  states_.SetChecked(kCmdLoggingEnable, settings.logEnable != 0);
  const auto& highSpeed = GetShellServices()->isHighSpeedLoggingOn;
  states_.SetChecked(kCmdHighSpeedLogging, highSpeed && highSpeed());
  // The low byte of a channel command's id is the address it stands for. SelectChannel stores the
  // same byte, so the check mark and the stored address agree by construction.
  states_.SetChecked(kCmdAllChannels, settings.comPortAddress == (kCmdAllChannels & 0xFF));
  states_.SetChecked(kCmdChannel1, settings.comPortAddress == (kCmdChannel1 & 0xFF));
  states_.SetChecked(kCmdChannel2, settings.comPortAddress == (kCmdChannel2 & 0xFF));

  for (int id : {kCmdMainToolbar, kCmdCommToolbar, kCmdChannelToolbar}) {
    const QToolBar* bar = Toolbar(BandOfCommand(id));
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // whole frame is hidden, as during a firmware upgrade.
    states_.SetChecked(id, bar && !bar->isHidden());
  }
  states_.SetChecked(kCmdStatusBar, !statusBar()->isHidden());

  // The processors come after the frame's own states and before ApplyTo, so what they set reaches
  // the actions in the same refresh.
  UpdateCommandProcessors();
  states_.ApplyTo(actions_);
}

void CMainFrame::LoadConfiguration() {
  CQuorinHmiData hmiData(nullptr);
  if (!hmiData.LoadFromFile(nullptr)) return;
  hmiData.DownloadToModule(true, true);
  // After the download each file id from 0 to kFileIdCount - 1 is announced as refreshed, so that
  // listeners to those notifications can react.
  for (int index = 0; index < kFileIdCount; ++index) DbNotifySend(kDbNotifyFileRefreshed, index);
}

void CMainFrame::SaveConfiguration() {
  CQuorinHmiData hmiData;
  hmiData.SaveToFile();
}

void CMainFrame::TargetClone() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  // Shift is read before the file question opens; by the time that is answered the key has usually
  // been released.
  const bool hexFile = HeldKeys().shift;
  ConfigFileQuestion question;
  question.save = true;
  question.filter = LoadText(hexFile ? kTextHexFilter : kTextCodeFileFilter);
  // A code file typed without an extension gets the code file's own.
  question.defaultExtension = hexFile ? "hex" : "qcf";
  question.folderKey = "TargetCloneDir";
  const std::optional<std::string> path = AskConfigFilePath(question);
  if (!path) return;
  services->cloneTargetFlash(*path, hexFile);
}

// Shift asks for the advanced options. They open only when the product name equals the text it is
// compared with and the service exists; otherwise Shift makes the command do nothing.
void CMainFrame::Preferences() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  if (!HeldKeys().shift) {
    services->runPreferences();
    return;
  }
  static const std::string productName = LoadText(kTextProductName);
  if (productName == LoadText(kTextMaroviLink) && services->runAdvancedPreferences)
    services->runAdvancedPreferences();
}

void CMainFrame::Exit() {
  // The window counts as gone before the close event is handled, so commands posted through
  // PostCommandToMainWindow from here on are dropped.
  if (g_mainWindow == this) g_mainWindow = nullptr;
  SetMainWindowGone(true);
  PostClose();
}

void CMainFrame::PostClose() {
  // Queued, so the frame is not closed from within the command or check that asked for it.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::ToggleBand(int commandId) {
  QToolBar* bar = Toolbar(BandOfCommand(commandId));
  if (!bar) return;
  // The recorded check mark decides, and the bar's real state only when none is recorded. The new
  // value is stored at once so that the record and the bar stay together.
  const bool show = !states_.Checked(commandId).value_or(!bar->isHidden());
  bar->setVisible(show);
  states_.SetChecked(commandId, show);
}

void CMainFrame::ToggleStatusBar() { statusBar()->setVisible(statusBar()->isHidden()); }

void CMainFrame::ResetTotalizers() {
  // Shift skips the question. Otherwise anything but Yes leaves the totals alone, and No is the
  // default button.
  if (!HeldKeys().shift && MessageBoxById(kTextResetTotalizers, MB_YESNO | MB_DEFBUTTON2) != IDYES)
    return;
  if (CTargetDataMgr* target = GetTargetDataMgr()) {
    // Two commands make up one reset: arm first, then commit.
    target->SendCommand(quorin::kCmdResetTotalizerArm, 1, 0);
    target->SendCommand(quorin::kCmdResetTotalizerCommit, 1, 0);
  }
}

void CMainFrame::ResetFlowmeter() {
  if (!HeldKeys().shift && MessageBoxById(kTextResetFlowmeter, MB_YESNO | MB_DEFBUTTON2) != IDYES)
    return;
  // The target is looked up after the question, so a manager that went away while the box was open
  // is not used.
  if (CTargetDataMgr* target = GetTargetDataMgr())
    target->SendCommand(quorin::kCmdRestart, 1, kRestartArgument);
}

CHmiPluginHost& CMainFrame::PluginHost() const {
  // A host given in the options takes the place of the process-wide one.
  return options_.pluginHost ? *options_.pluginHost : HmiPluginHost();
}

void CMainFrame::RunConfigEditor() {
  CHmiPluginHost& host = PluginHost();
  host.EnsurePluginList();
  HmiPluginBinding binding;
  // A failed selection means there is no editor to run: the wizard command is disabled as well,
  // and loading a configuration from a file is posted as the alternative.
  if (FAILED(host.SelectConfigEditor(HmiSelectionModeForKeys(HeldKeys()), binding))) {
    wizardAllowed_ = false;
    MessageBoxById(kTextNoConfigEditors);
    PostCommand(kCmdLoadConfig);
    return;
  }
  // The selection can succeed and still leave the binding incomplete; the command then ends
  // without a message.
  if (!binding.IsComplete()) return;
  if (const CTargetDataMgr* target = GetTargetDataMgr();
      target && IsLoadingUnitInformation(*target)) {
    MessageBoxById(kTextLoadingUnitInfo);
    return;
  }
  PidControlPanel().Show(false);
  CQuorinHmiData hmiData(binding.module);
  // Result 0 is the one that leads to a download; any other leaves the instrument as it was.
  // Checksums are refreshed first so that the downloaded data carries matching ones.
  if (binding.RunConfig(this, &hmiData) == 0) {
    hmiData.RefreshChecksums();
    hmiData.DownloadToModule(false, false);
  }
}

void CMainFrame::RunConfigWizard() {
  CHmiPluginHost& host = PluginHost();
  host.EnsurePluginList();
  HmiPluginBinding binding;
  const HRESULT selected = host.SelectConfigWizard(binding);
  if (FAILED(selected)) {
    wizardAllowed_ = false;
    MessageBoxById(kTextNoConfigWizards);
    return;
  }
  // Success codes other than S_OK also end the command, but without a message and without
  // disabling the wizard.
  if (selected != S_OK) return;
  CQuorinHmiData hmiData(binding.module);
  if (binding.RunWizard(this, &hmiData) == 0) {
    hmiData.RefreshChecksums();
    hmiData.DownloadToModule(true, false);
  }
}

void CMainFrame::EditLinearizationTable() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  // One transfer object serves the whole command: the upload before the dialog and each download
  // attempt after it.
  std::unique_ptr<FlashFileTransfer> transfer = target->CreateTransfer(false);
  transfer->UploadFiles(kLinearTableFileId);
  const std::unique_ptr<IFlowRateCalibration> dialog =
      GetShellServices()->createFlowRateCalibration();
  if (!dialog) return;
  // The same dialog again after a failed download, until the operator cancels it.
  for (;;) {
    // A null table means the operator cancelled, which is the only way out of the loop apart from
    // a successful download.
    const FlashFileRecordPtr table = dialog->Run();
    if (!table) return;
    transfer->QueueFileDownload(kLinearTableFileId, table, true);
    if (transfer->DownloadFiles(true)) return;
    MessageBoxById(kTextLinearizationFailed);
  }
}

void CMainFrame::UpgradeFirmware() {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  // CheckNewUnit calls this directly, without the command's availability rule, so the service has
  // to be tested here too.
  if (!services->createSoftwareUpgrade) return;
  const std::unique_ptr<ISoftwareUpgrade> upgrade = services->createSoftwareUpgrade();
  if (!upgrade) return;
  CQuorinHmiData hmiData;
  std::string savedPath;
  // The configuration is saved before the loader starts. If that fails or is declined, the upgrade
  // does not begin and the frame stays visible.
  if (!hmiData.AutoSave(savedPath)) return;
  hide();
  upgrade->Run(this);
  show();
}

// Stores the id's low byte as the address and saves it at once; the check marks follow in the
// refresh at the end of OnCommand.
void CMainFrame::SelectChannel(int commandId) {
  CSysSettings& settings = GetSysSettings();
  settings.comPortAddress = commandId & 0xFF;
  settings.SaveToRegistry();
}

void CMainFrame::CommSetup() {
  // Reconnects only when the set-up was accepted. The settings are read after the dialog, so port
  // and baud rate are the ones just chosen.
  if (!GetShellServices()->runCommSetup()) return;
  const CSysSettings& settings = GetSysSettings();
  if (CTargetDataMgr* target = GetTargetDataMgr())
    target->Connect(settings.comPort, settings.comPortBaudRate);
}

void CMainFrame::ToggleSerialMonitor() { ShowSerialMonitor(!IsSerialMonitorShown()); }

// Answers the remote control's wizard request: 1 when the wizard ended with success, 0 when it was
// cancelled, is not available, threw an exception or has an unknown number. Only the sound speed
// wizard receives `mode`.
int CMainFrame::OnWizardRequest(int which, int mode) {
  const std::shared_ptr<ShellServices> services = GetShellServices();
  try {
    if (which == 0 && services->runSoundSpeedCalibration)
      return services->runSoundSpeedCalibration(mode) == IDOK ? 1 : 0;
    if (which == 1 && services->runKavixWizard) return services->runKavixWizard(1) == 1 ? 1 : 0;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  return 0;
}

// --- start-up, unit information and close ------------------------------------------------------

void CMainFrame::OnAppStartup() {
  const UiBusyCursor busy;
  // Paints the frame immediately, before the start of communication can keep the user-interface
  // thread busy.
  repaint();
  if (CTargetDataMgr* target = GetTargetDataMgr()) target->StartCommunicationAndNotify();
  BroadcastStartup(this);
  if (options_.startup.commDebug) PostCommand(kCmdCommDebug);
}

// Walks the child widgets depth first and tells each start-up aware one before its own children.
// The window passed in is not told itself.
void CMainFrame::BroadcastStartup(QWidget* window) {
  // A copy: a window may add children while it starts.
  const QObjectList children = window->children();
  for (QObject* child : children) {
    auto* widget = qobject_cast<QWidget*>(child);
    // Windows of their own (dialogs, panels) are owned, not descendants.
    if (!widget || widget->isWindow()) continue;
    if (auto* startup = dynamic_cast<IStartupAware*>(widget)) startup->OnAppStartup();
    BroadcastStartup(widget);
  }
}

void CMainFrame::OnDbNotify(std::uint32_t id, std::int32_t value) {
  // The commands' states follow the link and the instrument: a new outcome of the
  // exchanges (on line, failing, off line), a new identification, a restarted worker, a
  // new status word. A refreshed file changes none at once; the slow refresh follows it.
  if (id == kDbNotifyExchange) {
    // Repeated outcomes are ignored, so a steady link causes no refreshes beyond the periodic one.
    if (value != lastExchangeOutcome_) ScheduleCommandStates();
    lastExchangeOutcome_ = value;
  } else if (id == kDbNotifyStatusWord) {
    // Sent with every run-data reply: only a new word can change a state.
    if (value != lastStatusWord_) ScheduleCommandStates();
    lastStatusWord_ = value;
  } else if (id == kDbNotifyUnitInfo || id == kDbNotifyCommRestarted) {
    ScheduleCommandStates();
  }
  if (id != kDbNotifyUnitInfo) return;
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  const UnitInfo unit = target->GetUnitInfo();
  // The checks ask the operator; an identification that arrives meanwhile (a transfer asks
  // for one) must not release the held notifications behind their back.
  if (!IsValidUnit(unit) || checkingUnit_) return;
  const auto identity = unit.Identity();
  // The operator is questioned once per identity: it is remembered before the checks run, so the
  // same instrument reporting again goes straight to releasing the notifications.
  if (!std::equal(identity.begin(), identity.end(), lastUnitIdentity_.begin())) {
    std::copy(identity.begin(), identity.end(), lastUnitIdentity_.begin());
    const FlagScope checking(checkingUnit_);
    if (!CheckNewUnit(unit)) return;
  }
  DbNotifySetReady(true);
}

// Needs a target data manager, which the caller has already tested. Polling is off while the boxes
// are open, so every return has to switch it on again. False keeps the notifications held; true
// releases them, even when the operator chose to exit, because the close is only posted.
bool CMainFrame::CheckNewUnit(const UnitInfo& unit) {
  CTargetDataMgr* target = GetTargetDataMgr();
  target->SetPolling(false);
  if (unit.Flags() & kUnitFlagOtpCorrupted) {
    MessageBoxById(kTextOtpCorrupted, MB_OK);
    target->SetPolling(true);
    return false;
  }
  if (GetTargetDataServices()->IsManufacturingDialogOpen()) {
    target->SetPolling(true);
    return false;
  }
  if (unit.Flags() & kUnitFlagFirmwareCorrupted) {
    if (MessageBoxText(LoadText(kTextFirmwareCorrupted), MB_YESNO | MB_ICONERROR) != IDYES) {
      PostClose();
      target->SetPolling(true);
      return false;
    }
    UpgradeFirmware();
  }
  // A positive result offers to end the program, a negative one offers a firmware upgrade, and 0
  // asks nothing.
  const DataFileVersionCheck check = CTargetDataMgr::CheckDataFileVersion(&unit);
  if (check.result > 0) {
    if (MessageBoxText(check.text + LoadText(kTextExitProgramQuestion), MB_YESNO | MB_ICONERROR) ==
        IDYES)
      PostClose();
  } else if (check.result < 0) {
    if (MessageBoxText(check.text + LoadText(kTextUpgradeFirmwareQuestion),
                       MB_YESNO | MB_ICONERROR) == IDYES)
      UpgradeFirmware();
  }
  target->SetPolling(true);
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (CTargetDataMgr* target = GetTargetDataMgr()) {
    target->WriteHoldingRegister(quorin::kRegHighSpeedLogging, quorin::kHighSpeedLoggingDisable);
    // Pausing the worker at once could leave that write unsent, and the instrument
    // streaming high-speed data: give the worker a moment to take it first.
    if (CModbusThread* worker = target->Worker(); worker && !target->IsOffline())
      worker->WaitUntilQueueTaken(kCloseWriteWait);
    target->SetHold(true);
    target->SetWorkerEnabled(kPollingPaused, true);
  }
  // No refresh may run once the window counts as gone. Exit may have cleared the pointer already,
  // and doing it again changes nothing.
  stateTimer_.stop();
  stateRefreshSoon_.stop();
  if (g_mainWindow == this) g_mainWindow = nullptr;
  SetMainWindowGone(true);
  QMainWindow::closeEvent(event);
}

CMainFrame* GetMainWindow() { return g_mainWindow; }

void PostCommandToMainWindow(int commandId) {
  // Without a main window the command is dropped, so callers need not test for one.
  if (CMainFrame* frame = GetMainWindow()) frame->PostCommand(commandId);
}
