// The status bar and the status window against the simulated instrument on the real serial
// path, and what double clicks on the panes do.
#include "app/quorin_status_bar.h"

#include <gtest/gtest.h>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/status_bar_dlg_status.h"
#include "comm/ui/dlg_comm_status_bar.h"
#include "comm/ui/target_diagnostics_service.h"
#include "comm/ui/tests/support/recording_diagnostics.h"
#include "comm/ui/tests/support/shown_status.h"
#include "platform/clock.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/quorin_status_bar_overide.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

// GoogleTest owns the environment and sets it up before the first test; the variable exists only
// so that the registration happens during static initialisation.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

constexpr int kComPort = 244;
using Shown = ShownStatus;
const QColor& kGreen = kShownGreen;
const QColor& kYellow = kShownYellow;
const QColor& kRed = kShownRed;

// The comm pane is a widget of its own and hands out its label through StatusText(); the other
// panes are expected to be labels themselves. qobject_cast yields null for anything else, so a
// pane that stops being a QLabel needs a branch here.
Shown ShownBy(const CQuorinStatusBar& bar, int pane) {
  if (pane == CQuorinStatusBar::kPaneComm) return ::ShownBy(bar.CommStatusBar()->StatusText());
  return ::ShownBy(qobject_cast<const QLabel*>(bar.PaneWidget(pane)));
}

std::string ToolTip(const CQuorinStatusBar& bar, int pane) {
  return bar.PaneWidget(pane)->toolTip().toStdString();
}

// Two bars follow one simulated instrument, one with the Kavix pane and one without, so a single
// connection shows what both variants display.
class StatusBarTest : public ::testing::Test {
 protected:
  // Member initialisers run first, so both bars already exist here; the strings are installed
  // before either bar is attached to its window.
  StatusBarTest() {
    InstallProgramStrings();
    bar_->AttachStatusBar(&frame_);
    bar_->SetKavixPaneShown(true);
    plainBar_->AttachStatusBar(&plainFrame_);
    plainBar_->SetKavixPaneShown(false);
  }

  // Replaces the whole run data, leaving defaults in everything but the status word. The word
  // reaches the panes through a later reply, so a check on it has to drain the connection first.
  void SetStatus(std::uint32_t status) {
    sim::RunData run;
    run.status = status;
    instrument_.Instrument().SetRunData(run, platform::Now());
  }
  bool WaitForState(const Shown& wanted) {
    return instrument_.DrainUntil(
        [&] { return ShownBy(*bar_, CQuorinStatusBar::kPaneState) == wanted; });
  }

  // Declared first and so destroyed last: the windows go away before the connection they were
  // following.
  ConnectedInstrument instrument_{kComPort};
  QMainWindow frame_;
  CQuorinStatusBar* bar_ = new CQuorinStatusBar;
  QMainWindow plainFrame_;
  CQuorinStatusBar* plainBar_ = new CQuorinStatusBar;
};

TEST_F(StatusBarTest, ShowsTheConnectedInstrumentAndFollowsItsStatus) {
  // Walks the pane numbers as integers, which needs the panes from serial to state to stay
  // consecutive.
  for (int pane = CQuorinStatusBar::kPaneSerial; pane <= CQuorinStatusBar::kPaneState; ++pane)
    EXPECT_EQ(ShownBy(*bar_, pane), Shown{}) << "pane " << pane << " before any answer";
  EXPECT_EQ(ShownBy(*bar_, CQuorinStatusBar::kPaneMessage).text, "Ready");

  // Set before Connect, so the first run data the bar can receive already carries a word of zero.
  SetStatus(0);
  instrument_.Connect();
  // The three panes need not fill in the same round, so the wait ends only when one check finds
  // all of them as wanted.
  ASSERT_TRUE(instrument_.DrainUntil([&] {
    return !ShownBy(*bar_, CQuorinStatusBar::kPaneSerial).text.empty() &&
           ShownBy(*bar_, CQuorinStatusBar::kPaneComm) == Shown{"OK", kGreen} &&
           ShownBy(*bar_, CQuorinStatusBar::kPaneState) == Shown{"Target OK", kGreen};
  })) << ShownBy(*bar_, CQuorinStatusBar::kPaneState);

  // The simulator's unit: serial 0x00012345, firmware 2010.0401, no release word, no BIOS
  // or compiler word.
  EXPECT_EQ(ShownBy(*bar_, CQuorinStatusBar::kPaneSerial), Shown{"SN=00012345"});
  EXPECT_EQ(ToolTip(*bar_, CQuorinStatusBar::kPaneSerial), "2A-00012345-0102-03");
  // The outer parentheses keep the preprocessor from splitting the macro argument at the commas
  // inside the braces.
  EXPECT_EQ(ShownBy(*bar_, CQuorinStatusBar::kPaneVersion),
            (Shown{"Ver=2010.0401", QColor(0xDE, 0x37, 0x37)}));
  EXPECT_EQ(ToolTip(*bar_, CQuorinStatusBar::kPaneVersion),
            "Version = 2010.0401\nBiosVer = 5.31.02\nCompilerVer = 4.1.03");
  // Its Kavix file has been initialised: the pane says so at the next identification after
  // the file was read. The edition without Kavix leaves the pane empty.
  EXPECT_TRUE(instrument_.DrainUntil([&] {
    return ShownBy(*bar_, CQuorinStatusBar::kPaneKavix) == Shown{"Kavix"};
  })) << ShownBy(*bar_, CQuorinStatusBar::kPaneKavix);
  EXPECT_EQ(ToolTip(*bar_, CQuorinStatusBar::kPaneKavix),
            "Kavix is enabled for this sensor.\nLast Initialization run on 1900/03/20 12:00");
  // The plain bar hears the same replies, as its serial number on the next line proves, so its
  // empty Kavix pane comes from the switch and not from missing data.
  EXPECT_EQ(ShownBy(*plainBar_, CQuorinStatusBar::kPaneKavix), Shown{});
  EXPECT_EQ(ShownBy(*plainBar_, CQuorinStatusBar::kPaneSerial), Shown{"SN=00012345"});

  // Each of the next three words changes the pane's text, from Target OK to Errors, Warnings and
  // back, so no wait can be met by the state the previous step left behind.
  SetStatus(0x40000000);
  EXPECT_TRUE(WaitForState({"Errors", kRed})) << ShownBy(*bar_, CQuorinStatusBar::kPaneState);
  EXPECT_EQ(ToolTip(*bar_, CQuorinStatusBar::kPaneState), "Serial Flash is not working");
  SetStatus(0x00000001);
  EXPECT_TRUE(WaitForState({"Warnings", kYellow}));
  // Bit 0x100 shows up in the tool tip only: the pane returns to green while the tip names the
  // missing waveform.
  SetStatus(0x00000100);
  EXPECT_TRUE(WaitForState({"Target OK", kGreen}));
  EXPECT_EQ(ToolTip(*bar_, CQuorinStatusBar::kPaneState), "Rx Ref waveform missing");

  // A unit that reports corrupted OTP memory is a problem whatever its status word says.
  sim::UnitInfoConfig unit = instrument_.Instrument().Unit();
  // The status word is still 0x100, which by itself gives green, so the red text must come from
  // this flag.
  unit.flags = sim::kUnitFlagOtpCorrupted;
  instrument_.Instrument().SetUnit(unit);
  EXPECT_TRUE(WaitForState({"<OtpCorrupted>", kRed}));
}

TEST_F(StatusBarTest, AnOverrideReplacesTheStateWhileItLives) {
  SetStatus(0);
  instrument_.Connect();
  ASSERT_TRUE(WaitForState({"Target OK", kGreen}));
  const QColor kOverrideGreen(0, 192, 0);
  // Sends the bar a notification directly and then reads the pane, so the result does not depend
  // on a reply arriving or on an override repainting the pane by itself. The word is 0, which
  // rates as Target OK once no override is left.
  auto state = [&] {
    bar_->OnDbNotify(kDbNotifyStatusWord, 0);
    return ShownBy(*bar_, CQuorinStatusBar::kPaneState);
  };
  auto first = std::make_unique<CQuorinStatusBarOveride>("Initializing");
  EXPECT_EQ(state(), (Shown{"Initializing", kOverrideGreen}));
  // With two overrides alive the later one is shown.
  auto second = std::make_unique<CQuorinStatusBarOveride>("Step 2");
  EXPECT_EQ(state(), (Shown{"Step 2", kOverrideGreen}));
  first.reset();  // ending out of order leaves the newest in place
  EXPECT_EQ(state(), (Shown{"Step 2", kOverrideGreen}));
  second.reset();
  EXPECT_EQ(state(), (Shown{"Target OK", kGreen}));
}

TEST_F(StatusBarTest, TheStatusWindowRatesTheWordAsTheStatusBarDoes) {
  CStatusBarDlgStatus window;
  instrument_.Connect();
  // The ratings below need a known unit; the status bar, for one, shows NoSysId in red while it
  // has none.
  ASSERT_TRUE(instrument_.DrainUntil([&] { return instrument_.Data().IsUnitValid(); }));
  // 0x101 joins the harmless 0x100 with the warning bit 0x001, and the warning wins. Zero comes
  // last, after three red cases, so it also shows that an error is cleared.
  const std::vector<std::pair<std::uint32_t, Shown>> cases = {
      {0x00000100, {"Target OK", kGreen}}, {0x00000101, {"Warnings", kYellow}},
      {0x00010000, {"Errors", kRed}},      {0x40000000, {"Errors", kRed}},
      {0x80000000, {"Errors", kRed}},      {0x00000000, {"Target OK", kGreen}},
  };
  for (const auto& [status, wanted] : cases) {
    // The notification carries a signed value: 0x80000000 arrives as the most negative 32-bit
    // number and must still be rated by its bits.
    window.OnDbNotify(kDbNotifyStatusWord, static_cast<std::int32_t>(status));
    EXPECT_EQ(::ShownBy(window.StateText()), wanted) << std::hex << status;
  }

  sim::UnitInfoConfig unit = instrument_.Instrument().Unit();
  // Only the flags of the copied unit change, so the instrument keeps its identity while it
  // reports the problem.
  unit.flags = sim::kUnitFlagNoCalc;
  instrument_.Instrument().SetUnit(unit);
  EXPECT_TRUE(instrument_.DrainUntil([&] {
    return ::ShownBy(window.StateText()) == Shown{"<NoCalc>", kRed};
  }));
  // The problem holds the window until the unit is well again.
  window.OnDbNotify(kDbNotifyStatusWord, 0x100);
  // The same word 0x100 was rated green in the first case above, so the unit's problem outranks
  // the status word.
  EXPECT_EQ(::ShownBy(window.StateText()), (Shown{"<NoCalc>", kRed}));
}

TEST(StatusBar, DoubleClicksOpenThePanesFunctions) {
  InstallProgramStrings();
  QMainWindow frame;
  auto* bar = new CQuorinStatusBar;
  bar->AttachStatusBar(&frame);
  auto diagnostics = std::make_shared<RecordingDiagnostics>();
  TargetDiagnosticsScope scope(diagnostics);
  QSignalSpy posted(bar, &CQuorinStatusBar::commandPosted);

  struct Case {
    int pane;
    Qt::KeyboardModifiers modifiers;
    // Empty when the double click must post no command at all.
    std::optional<int> command;
    bool diagnosticsShown;
  };
  for (const Case& c :
       {Case{CQuorinStatusBar::kPaneKavix, Qt::NoModifier, 32864, false},
        Case{CQuorinStatusBar::kPaneLogging, Qt::ShiftModifier, 32818, false},
        Case{CQuorinStatusBar::kPaneLogging, Qt::NoModifier, 32819, false},
        Case{CQuorinStatusBar::kPaneState, Qt::NoModifier, std::nullopt, true},
        Case{CQuorinStatusBar::kPaneSerial, Qt::NoModifier, std::nullopt, false},
        Case{CQuorinStatusBar::kPaneVersion, Qt::ShiftModifier, std::nullopt, false}}) {
    SCOPED_TRACE(c.pane);
    // Both recorders are emptied for each case, because the checks below compare exact counts and
    // not increases.
    posted.clear();
    diagnostics->calls.clear();
    QTest::mouseDClick(bar->PaneWidget(c.pane), Qt::LeftButton, c.modifiers);
    // Has to stop the test on a mismatch, since front() below needs at least one entry.
    ASSERT_EQ(posted.size(), c.command ? 1 : 0);
    if (c.command) {
      EXPECT_EQ(posted.front().front().toInt(), *c.command);
    }
    using Calls = RecordingDiagnostics::Calls;
    const Calls expected = c.diagnosticsShown ? Calls{{true, 1}} : Calls{};
    EXPECT_EQ(diagnostics->calls, expected);
  }
}

TEST(StatusBar, ShowsWhetherDataLoggingRuns) {
  InstallProgramStrings();
  CSysSettings& settings = GetSysSettings();
  // The settings are shared by the whole process, so they are put back at the end. The checks in
  // between are EXPECTs, which do not leave the test, so the restoring line is reached.
  const CSysSettings saved = settings;
  auto logging = [](const CQuorinStatusBar& bar) {
    return ShownBy(bar, CQuorinStatusBar::kPaneLogging).text;
  };
  struct Case {
    bool enabled;
    const char* folder;
    const char* atAttach;
  };
  // Log needs both the switch and a folder; either one missing leaves the pane empty.
  for (const Case& c :
       {Case{true, "/tmp/logs", "Log"}, Case{true, "", ""}, Case{false, "/tmp/logs", ""}}) {
    settings.logEnable = c.enabled ? 1 : 0;
    settings.logDirectory = c.folder;
    QMainWindow frame;
    auto* bar = new CQuorinStatusBar;
    bar->AttachStatusBar(&frame);
    EXPECT_EQ(logging(*bar), c.atAttach) << c.enabled << " '" << c.folder << "'";
  }

  QMainWindow frame;
  auto* bar = new CQuorinStatusBar;
  bar->AttachStatusBar(&frame);
  bool highSpeed = true;
  bar->SetHighSpeedLoggingQuery([&] { return highSpeed; });
  // The loop's last case left logEnable at 0, so HSL is shown on the strength of the query alone.
  bar->OnDbNotify(kDbNotifyExchange, 0);
  EXPECT_EQ(logging(*bar), "HSL");
  highSpeed = false;
  // The folder is still the one from the loop's last case, so turning the switch on is enough for
  // Log.
  settings.logEnable = 1;
  bar->OnDbNotify(kDbNotifyExchange, 0);
  EXPECT_EQ(logging(*bar), "Log");
  settings.logEnable = 0;
  bar->OnDbNotify(kDbNotifyExchange, 0);
  EXPECT_EQ(logging(*bar), "");
  // No data object: the unit is unknown.
  EXPECT_EQ(ShownBy(*bar, CQuorinStatusBar::kPaneState), (Shown{"<NoSysId>", kRed}));
  settings = saved;
}

}  // namespace
