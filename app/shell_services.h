// What the main frame and its command processors run that lives in other parts of the
// program: the shell's dialogs, the calibration and manufacturing tools, the view panels,
// the flash clone and the firmware upgrade. Each part installs its entries at start-up; an
// entry left empty means that part is not in this build, and the commands that need it
// stay in the menu, disabled. Tests install their own.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "comm/flash_file_record.h"
#include "toolkit/service_slot.h"

class UnitInfo;

// The flow-rate calibration dialog, made once per command and run again after a failed
// download.
class IFlowRateCalibration {
 public:
  virtual ~IFlowRateCalibration() = default;
  // Runs the dialog modally over the active window: the new linearization table (file 11)
  // when the operator finished with OK, else null.
  virtual FlashFileRecordPtr Run() = 0;
};

// The firmware upgrade front end, already initialised.
class ISoftwareUpgrade {
 public:
  virtual ~ISoftwareUpgrade() = default;
  // Runs the upgrade with `parent` as the owner of its windows.
  virtual void Run(QWidget* parent) = 0;
};

// Makes a modeless window with the given parent, the first time it is shown.
using ModelessWindowFactory = std::function<QWidget*(QWidget* parent)>;

struct ShellServices {
  // --- the shell's own dialogs; each modal over the active window -------------------------
  std::function<void()> runPreferences;
  std::function<void()> runAdvancedPreferences;
  // True when the operator left the communication set-up with OK (the settings are saved).
  std::function<bool()> runCommSetup;
  std::function<void()> runAbout;
  // Shows the splash screen over `owner` unless one is shown.
  std::function<void(QWidget* owner)> showSplash;

  // --- calibration and manufacturing ------------------------------------------------------
  // Opens the modeless manufacturing dialog; it lives until the operator closes it.
  std::function<void()> openManufacturingDialog;
  // The transmit waveform sheet over the active window, its result downloaded.
  std::function<void()> runTxWaveformSheet;
  // The transmit waveform sheet on a copy of `start` (null: the instrument's record): the
  // edited record after OK, null after Cancel.
  std::function<FlashFileRecordPtr(const FlashFileRecord* start)> editTxWaveform;
  // The sound-speed calibration with its mode: IDOK when the operator finished it.
  std::function<int(int mode)> runSoundSpeedCalibration;
  std::function<std::unique_ptr<IFlowRateCalibration>()> createFlowRateCalibration;
  // kind 1 PWM output, 2 DAC output, 0 auxiliary analog input.
  std::function<void(int kind, const UnitInfo& unit)> runOutputCalibrationWizard;
  // The frequency output test, modal over the active window.
  std::function<void()> runFrequencyOutputTest;
  // The Kavix initialisation wizard with its mode: 1 when it finished. May throw
  // std::IdException or another standard exception.
  std::function<int(int mode)> runKavixWizard;
  // Asks for a file and writes the Kavix initialisation data there; reports its own errors.
  std::function<void(const FlashFileRecordPtr& kavixData)> saveKavixInitData;

  // --- modeless windows of the views, made on their first show ---------------------------
  ModelessWindowFactory createPidPanel;
  ModelessWindowFactory createSaveControlPanel;
  ModelessWindowFactory createLoadControlPanel;
  ModelessWindowFactory createA2dFftWindow;
  ModelessWindowFactory createHistFftWindow;
  // The main view's pages after "Flow Data": "A/D Data" and "Flow And A/D".
  ModelessWindowFactory createA2dDataPage;
  ModelessWindowFactory createBothDataPage;

  // --- flash and firmware -----------------------------------------------------------------
  // Reads the instrument's flash (with progress) and writes it to `path`: a clone HEX file
  // when `hexFile`, else a code file. False when the read failed (reported by it).
  std::function<bool(const std::string& path, bool hexFile)> cloneTargetFlash;
  // The initialised upgrade front end, or null when it could not start (reported by it).
  std::function<std::unique_ptr<ISoftwareUpgrade>()> createSoftwareUpgrade;

  // --- logging ---------------------------------------------------------------------------
  // Whether high-speed logging is on (the Logging menu's flag).
  std::function<bool()> isHighSpeedLoggingOn;
};

// Installs the process-wide services (null: none) and returns the previous ones.
std::shared_ptr<ShellServices> SetShellServices(std::shared_ptr<ShellServices> services);
// The installed services, or an empty set; never null.
std::shared_ptr<ShellServices> GetShellServices();

using ShellServicesScope = ServiceScope<ShellServices, &SetShellServices>;
