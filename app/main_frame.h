// CMainFrame: the program's only top-level window. It carries the menus, the three
// toolbars, the status bar and the tabbed main view; it owns the command table (every
// menu and toolbar command is handled here or handed on to the command processors), it
// watches the unit information of the connected instrument and asks the operator when the
// firmware, the data-file version or the program is out of date, and it runs the
// configuration editors and wizards.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/edition_options.h"
#include "app/startup_options.h"
#include "app/update_ui_table.h"
#include "comm/unit_info.h"
#include "toolkit/db_notify.h"

class CHmiPluginHost;
class CQuorinLinkView;
class ICmdProcessor;
class QToolBar;

// What the frame is made with besides the program settings.
struct MainFrameOptions {
  StartupOptions startup;
  EditionOptions edition;
  // "ChannelMenu" in section "Configuration" of QuorinLink.ini: shows the Channel menu and
  // the channel toolbar.
  std::int32_t channelMenu = 0;
  // Icon 2 of the edition's resources; null without them.
  QIcon editionIcon;
  // Picture 11, drawn at the right end of the tab strip: the edition's, else the program's.
  QPixmap tabBranding;
  // The plug-in host the configuration commands use; null: the program's.
  CHmiPluginHost* pluginHost = nullptr;

  // The options of this run: the command line, the edition, QuorinLink.ini and the
  // program's pictures.
  static MainFrameOptions FromProgram();
};

// Rebar band ids of the toolbars, as the band toggles compute them.
constexpr int kMainToolbarBand = 0xEB01;
constexpr int kCommToolbarBand = 0xEB02;
constexpr int kChannelToolbarBand = 0xEB03;

class CMainFrame : public QMainWindow, public CDbNotify {
  Q_OBJECT

 public:
  // Builds the window (menus, toolbars, status bar, main view), publishes it as the main
  // window and posts the start-up step to itself, which runs once the event loop does.
  explicit CMainFrame(MainFrameOptions options = MainFrameOptions::FromProgram(),
                      QWidget* parent = nullptr);
  ~CMainFrame() override;

  // A command from a menu, a toolbar, an accelerator or a posted command: the frame's own
  // handler when it has one, else the command processors in registry order.
  void OnCommand(int commandId);
  // Queues the command for the event loop, as a posted WM_COMMAND.
  void PostCommand(int commandId);

  // Sets every command's enabled and checked state and applies them to the menus and
  // toolbars; runs when a menu opens, after every command, soon after anything that may
  // change a state (a notification, a window shown or hidden, the focus moving) and, for
  // what nothing announces, on a slow timer.
  void UpdateCommandStates();
  // Runs UpdateCommandStates once, soon: many causes in a row cost one refresh.
  void ScheduleCommandStates();
  const CUpdateUiTable& States() const { return states_; }

  // The IPC server's wizard request: 0 runs the sound-speed calibration with `mode`, 1 the
  // Kavix initialisation wizard; 1 when it finished, else 0.
  int OnWizardRequest(int which, int mode);

  void OnDbNotify(std::uint32_t id, std::int32_t value) override;
  // Windows of the program shown or hidden change check marks and enabled states.
  bool eventFilter(QObject* watched, QEvent* event) override;

  QToolBar* Toolbar(int bandId) const;
  CQuorinLinkView* MainView() const { return view_; }
  int MenuResource() const { return menuResource_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct FrameCommand {
    std::function<void()> run;
    // Whether this build has what the command runs; empty: always.
    std::function<bool()> available;
  };

  // Creation, in the order of the steps the window is built in.
  void SetTitle();
  // The title names the port it was started for, then the port the settings moved to.
  void FollowPortInTitle();
  void CreateMenus();
  QToolBar* CreateToolbar(int resourceId, int bandId, std::uint32_t titleTextId);
  void CreateStatusBarPane();
  void CreateMainView();
  void ConnectCommands();
  // Enable rules of the commands the live views add to or restrict.
  void AddViewCommandRules();
  void AddCommand(int commandId, std::function<void()> run, std::function<bool()> available = {});
  void ConnectActions();
  QAction* MakeAccelerator(int commandId, const QList<QKeySequence>& keys);

  // The start-up step: starts communication and tells every descendant window.
  void OnAppStartup();
  void BroadcastStartup(QWidget* window);

  // Commands.
  void LoadConfiguration();
  void SaveConfiguration();
  void TargetClone();
  void Preferences();
  void Exit();
  void ToggleBand(int commandId);
  void ToggleStatusBar();
  void ResetTotalizers();
  void ResetFlowmeter();
  void RunConfigEditor();
  void RunConfigWizard();
  void EditLinearizationTable();
  void UpgradeFirmware();
  void SelectChannel(int commandId);
  void CommSetup();
  void ToggleSerialMonitor();

  // The unit-information checks of a newly identified instrument; false when they ended
  // early and the held notifications must still wait.
  bool CheckNewUnit(const class UnitInfo& unit);
  void PostClose();
  CHmiPluginHost& PluginHost() const;

  MainFrameOptions options_;
  std::int32_t titlePort_ = 0;  // the port the title names; 0 for none
  int menuResource_ = 0;
  bool wizardAllowed_ = false;  // cleared for the rest of the run once none is installed
  bool checkingUnit_ = false;
  std::array<std::uint8_t, UnitInfo::kIdentityBytes> lastUnitIdentity_{};
  std::map<int, FrameCommand> commands_;
  // Every menu item, toolbar button and accelerator with a command id.
  std::vector<CommandAction> actions_;
  CUpdateUiTable states_;
  std::map<int, QToolBar*> bands_;
  CQuorinLinkView* view_ = nullptr;
  QTimer stateTimer_;        // the slow refresh of what nothing announces
  QTimer stateRefreshSoon_;  // one refresh for a burst of causes
  QMetaObject::Connection focusWatch_;
  std::int32_t lastExchangeOutcome_ = -1;
  std::optional<std::int32_t> lastStatusWord_;
  // The program's processors, registered in this order: they live as long as the frame.
  std::vector<std::unique_ptr<ICmdProcessor>> processors_;
};

// The main window once the frame has been created, until Exit or the frame goes; else null.
CMainFrame* GetMainWindow();
// Posts the command to the main window (nothing without one), as a posted WM_COMMAND.
void PostCommandToMainWindow(int commandId);
