#include "app/main_menu.h"

#include <QAction>
#include <QMenu>
#include <span>

#include "app/command_ids.h"
#include "app/update_ui_table.h"

namespace {

// Which resources an entry is in.
enum : unsigned {
  kInExpert = 1,
  kInStandard = 2,
  kInBoth = kInExpert | kInStandard,
};

struct MenuEntry {
  enum Kind { kPopup, kItem, kSeparator, kEnd } kind;
  int id;
  const char* text;
  unsigned in;
};

constexpr MenuEntry Popup(const char* text, unsigned in = kInBoth) {
  return {MenuEntry::kPopup, 0, text, in};
}
constexpr MenuEntry Item(int id, const char* text, unsigned in = kInBoth) {
  return {MenuEntry::kItem, id, text, in};
}
constexpr MenuEntry Separator(unsigned in = kInBoth) { return {MenuEntry::kSeparator, 0, "", in}; }
constexpr MenuEntry End() { return {MenuEntry::kEnd, 0, "", kInBoth}; }

// Both menu resources in one table: the standard menu takes the entries marked for it.
// A command may stand in two places under two texts.
constexpr MenuEntry kMainMenu[] = {
    Popup("&File"),
    Item(kCmdFileNew, "&New\tCtrl+N"),
    Item(kCmdLoadConfig, "&Load Config...\tCtrl+L"),
    Item(kCmdSaveConfig, "&Save Config...\tCtrl+S"),
    Separator(),
    Item(kCmdTargetClone, "Target Clone..."),
    Separator(),
    Item(kCmdPrint, "&Print...\tCtrl+P"),
    Item(kCmdPrintPreview, "Print Pre&view"),
    Item(kCmdPrintSetup, "P&rint Setup..."),
    Separator(),
    Item(kCmdProgramOptions, "Program Options..."),
    Separator(),
    Item(kCmdExit, "E&xit"),
    End(),

    Popup("&View"),
    Popup("Toolbars"),
    Item(kCmdMainToolbar, "&Main Toolbar"),
    Item(kCmdCommToolbar, "Comm Toolbar"),
    End(),
    Item(kCmdStatusBar, "&Status Bar"),
    Separator(),
    Item(kCmdOperatingData, "Flowmeter Operating Data"),
    Item(kCmdPidDiagnostics, "Pid Control Data"),
    Item(kCmdSaveControlPanel, "Save Control Panel"),
    Item(kCmdLoadControlPanel, "Load Control Panel", kInExpert),
    Popup("Diagnostics", kInExpert),
    Item(kCmdA2dFft, "A/D FFT", kInExpert),
    Item(kCmdHistFft, "Hist FFT", kInExpert),
    End(),
    End(),

    Popup("&Operations"),
    Item(kCmdLoadConfig, "Load Configuration From File..."),
    Item(kCmdSaveConfig, "Save Configuration To File..."),
    Separator(),
    Item(kCmdConfiguration, "Configuration..."),
    Item(kCmdConfigurationWizard, "Configuration Wizard...", kInExpert),
    Item(kCmdTransmitWaveform, "Transmit Waveform...", kInExpert),
    Separator(),
    Item(kCmdUpgradeSoftware, "Upgrade Software..."),
    Separator(),
    Item(kCmdResetTotalizers, "Reset Totalizers..."),
    Item(kCmdResetFlowmeter, "Reset Flowmeter..."),
    End(),

    Popup("PID"),
    Item(kCmdKavixInitialization, "Kavix Initialization..."),
    Item(kCmdSaveKavixData, "Save Kavix Initialization Data...", kInExpert),
    Separator(),
    Item(kCmdPidDiagnostics, "PID Diagnostics"),
    End(),

    Popup("Calibration"),
    Item(kCmdLinearizationTable, "Linearization Table..."),
    Item(kCmdReceiveReferenceWaveform, "Receive Reference Waveform..."),
    Separator(),
    Item(kCmdCalibratePwmOutput, "Test/Calibrate PWM Output..."),
    Item(kCmdCalibrateDacOutput, "Test/Calibrate DAC Output..."),
    Item(kCmdCalibrateAuxInput, "Test/Calibrate Aux Analog Input..."),
    Item(kCmdTestFrequencyOutput, "Test Frequency Output..."),
    End(),

    Popup("Logging"),
    Item(kCmdLoggingEnable, "Enable"),
    Item(kCmdLoggingSetup, "Setup..."),
    Separator(kInExpert),
    Item(kCmdHighSpeedLogging, "Enable High Speed Logging", kInExpert),
    End(),

    Popup("Channel"),
    Item(kCmdChannel1, "Channel 1"),
    Item(kCmdChannel2, "Channel 2"),
    Item(kCmdAllChannels, "All Channels"),
    Separator(),
    Item(kCmdChannelToolbar, "Show Chan Toolbar", kInExpert),
    Item(kCmdChannelToolbar, "Show Channel Toolbar", kInStandard),
    End(),

    Popup("Comm"),
    Item(kCmdCommSetup, "Setup..."),
    Item(kCmdCommDebug, "Debug"),
    End(),

    Popup("&Help"),
    Item(kCmdDecodeHighSpeedLog, "Decode Hi Speed Log File...", kInExpert),
    Item(kCmdManufacturing, "Manufacturing..."),
    Separator(),
    Item(kCmdAbout, "&About..."),
    End(),
};

// The standard menu has no accelerators, so its items show no key hints.
QString ItemText(const char* text, int resourceId) {
  QString item = QString::fromUtf8(text);
  if (resourceId == kStandardMenuResource) item = item.section(QLatin1Char('\t'), 0, 0);
  return item;
}

// Fills `menu` from the entries after a popup entry up to its end; returns the position
// after that end. Entries of other resources are skipped, popups with their contents.
std::size_t FillPopup(QMenu* menu, std::span<const MenuEntry> entries, std::size_t at, unsigned in,
                      int resourceId) {
  while (at < entries.size()) {
    const MenuEntry& entry = entries[at++];
    const bool wanted = (entry.in & in) != 0;
    switch (entry.kind) {
      case MenuEntry::kEnd: return at;
      case MenuEntry::kPopup: {
        QMenu* sub = wanted ? menu->addMenu(QString::fromUtf8(entry.text)) : nullptr;
        QMenu scratch;
        at = FillPopup(sub ? sub : &scratch, entries, at, in, resourceId);
        break;
      }
      case MenuEntry::kSeparator:
        if (wanted) menu->addSeparator();
        break;
      case MenuEntry::kItem:
        if (wanted) {
          QAction* action = menu->addAction(ItemText(entry.text, resourceId));
          SetCommandId(action, entry.id);
          action->setEnabled(false);
        }
        break;
    }
  }
  return at;
}

}  // namespace

QList<QMenu*> LoadMenuResource(int resourceId, QWidget* parent) {
  const unsigned in = resourceId == kExpertMenuResource ? kInExpert : kInStandard;
  const std::span<const MenuEntry> entries(kMainMenu);
  QList<QMenu*> menus;
  std::size_t at = 0;
  while (at < entries.size()) {
    const MenuEntry& entry = entries[at++];
    auto* menu = new QMenu(QString::fromUtf8(entry.text), parent);
    at = FillPopup(menu, entries, at, in, resourceId);
    menus.append(menu);
  }
  return menus;
}

void RemoveMenuCommand(QMenu* menu, int commandId) {
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) {
      RemoveMenuCommand(sub, commandId);
    } else if (CommandIdOf(action) == commandId) {
      menu->removeAction(action);
      delete action;
    }
  }
}

void TranslateMenuTexts(QMenu* menu, QString (*translate)(const QString& text)) {
  menu->setTitle(translate(menu->title()));
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) {
      TranslateMenuTexts(sub, translate);
    } else if (!action->isSeparator()) {
      action->setText(translate(action->text()));
    }
  }
}
