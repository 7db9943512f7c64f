// The program's persistent options (serial connection, protocol timing, history buffer and
// graph scales, run-data logging, snapshots, the selected configuration plug-in, feature
// switches), stored under the program's registry key, optionally in a per-port section.
// One process-wide instance (GetSysSettings); dialogs edit working copies of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/guid.h"
#include "toolkit/settings.h"
#include "toolkit/settings_storage_registry.h"

// "ComPort" value that selects the port automatically ("<Auto>").
constexpr std::int32_t kComPortAuto = 32021;

// The stored values. Field names follow the registry value names.
struct SysSettingsValues {
  std::uint32_t id = 0;                          // "Id"
  std::int32_t comPort = 0;                      // "ComPort"
  std::int32_t comPortBaudRate = 0;              // "ComPortBaudRate"
  std::int32_t comPortAddress = 0;               // "ComPortAddress"
  std::int32_t comQuorinTurnAround = 0;          // "ComQuorinTurnAround"
  std::int32_t comQuorinWaitEraseFlash = 0;      // "ComQuorinWaitEraseFlash"
  std::int32_t comQuorinWaitWriteFile = 0;       // "ComQuorinWaitWriteFile"
  std::int32_t comQuorinWait = 0;                // "ComQuorinWait"
  std::int32_t manufacturingSupport = 0;         // from QuorinLink.ini; never written
  std::int32_t histDataBufSize = 0;              // "HistDataBufSize"
  std::int32_t expertModeMenu = 0;               // "ExpertModeMenu"
  std::int32_t enableIpcServer = 0;              // "EnableIpcServer"
  std::int32_t enableWizardConfig = 0;           // "EnableWizardConfig"
  std::int32_t logEnable = 0;                    // "LogEnable"
  std::uint16_t logOptions = 0;                  // "LogOptions"
  std::string logDirectory;                      // "LogDirectory"
  std::int32_t logInterval = 0;                  // "LogInterval", seconds
  std::int32_t logA2dData = 0;                   // "LogA2dData"
  std::int32_t logA2dDataCount = 0;              // "LogA2dDataCount"
  std::string snapshotDir;                       // "SnapshotDir"
  std::int32_t snapshotShowOnlyWithCtrlKey = 0;  // "SnapshotShowOnlyWithCtrlKey"
  std::int32_t enableLinearization = 0;          // "EnableLinearization"
  GUID quorinHmiGuid{};                          // "QuorinHmiGUID", no default
  std::string manufacturingIniFile;              // "ManufacturingIniFile"
  std::int32_t histGraphScaleX = 0;              // "HistGraphScaleX"
  std::int32_t histGraphScaleY = 0;              // "HistGraphScaleY"
  double histGraphScaleCustomValue = 0;          // "HistGraphScaleCustomValue"
  std::int32_t pidDiagShowFilteredData = 0;      // "PidDiagShowFilteredData"
  bool specFeaturesProgSetpoint = false;         // "SpecFeatures_ProgSetpoint"
  bool specFeaturesEnableGrams = false;          // "SpecFeatures_EnableGrams"

  bool operator==(const SysSettingsValues&) const = default;
};

// A save writes only the values this object changed since it was loaded or last saved.
// So a working copy's save is not undone by a later save of another object that still
// holds the older value, and values a save did not touch keep what another instance
// stored. The process-wide instance also keeps the command-line port and baud rate and the
// history-buffer minimum out of the registry unless the program changes them itself.
class CSysSettings : public Stelvor::CSettings, public SysSettingsValues {
 public:
  // Loads at once (LoadFromRegistry).
  CSysSettings();
  // A copy takes the values and what counts as changed, but is a working copy: it is not
  // the process-wide instance.
  CSysSettings(const CSysSettings& other);
  CSysSettings& operator=(const CSysSettings& other);

  // The switches, the manufacturing-support flag from QuorinLink.ini, then every value;
  // a missing key or value takes its default and makes the result false. On the
  // process-wide instance the command-line values and the minimum are applied again.
  bool LoadFromRegistry();
  // The changed switches and values; false when a write failed. Never writes the
  // manufacturing-support flag.
  bool SaveToRegistry();

  bool Serialize(Stelvor::SettingsFailures failures, Stelvor::CSettingsStorage& storage,
                 Stelvor::SettingsDirection direction, Stelvor::SettingsValues values) override;

  // The two switches as stored: REG_DWORD, non-zero is true; unreadable gives false.
  static bool LoadSpecFeatures(bool& progSetpoint, bool& enableGrams);
  // Writes only the switches that differ from the stored ones.
  static bool SaveSpecFeatures(bool progSetpoint, bool enableGrams);

 private:
  friend CSysSettings& GetSysSettings();
  void ApplyProcessWideRules();

  SysSettingsValues baseline_;  // as last loaded or saved: a save writes what differs
  bool writeAll_ = false;       // while a save fills the section of a port newly moved to
  bool processWide_ = false;
};

// The registry storage at the settings key path below HKEY_CURRENT_USER.
class CSysSettingsStorageRegistry : public Stelvor::CSettingsStorageRegistry {
 public:
  CSysSettingsStorageRegistry();
};

// The process-wide instance: on first use loaded, with the command-line port and baud rate
// (when above 0) in place of the stored ones and "HistDataBufSize" at least 1000. These
// live in memory only. Safe to call from any thread.
CSysSettings& GetSysSettings();

// The manufacturing-support flag of the process-wide instance.
bool IsManufacturingSupportEnabled();

// "Software\Lumaric\QuorinLink", or with a command-line port n "...\ComSec<n>". Once the
// operator saves another port, the section is that port's for the rest of the run.
std::string SysSettingsKeyPath();
// The port whose section the settings live in; 0 when they live under the program's key.
std::int32_t SysSettingsSectionPort();

// The port (-c) and baud rate (-b) from the command line; 0 for none. Start-up sets them
// before anything reads the settings. Once an operator saves another port or baud rate,
// that choice replaces the command-line value for the rest of the run.
void SetSysSettingsCommandLine(std::int32_t comPort, std::int32_t baudRate);

// "QuorinLink.ini" in the program folder; SetProgramIniPath points it elsewhere (tests,
// installations that keep it apart).
std::filesystem::path ProgramIniPath();
void SetProgramIniPath(const std::filesystem::path& path);
