/*
 * Moves the options between memory, the registry and one ini flag. A load fills the fields,
 * applies the command-line rules on the process-wide instance, then copies the result to
 * baseline_; a save compares the fields with baseline_ and writes the differences. Both run
 * through Serialize, the single list of value names and defaults, while the two switches have a
 * read and write path of their own. The command-line section port decides which key a storage
 * opens, so it must be settled before a storage is built.
 */
#include "toolkit/sys_settings.h"

#include <array>
#include <mutex>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/registry.h"

using namespace platform;

namespace {

constexpr const char* kProgramKey = "Software\\Lumaric\\QuorinLink";
constexpr std::int32_t kMinHistDataBufSize = 1000;
constexpr const char* kProgSetpoint = "SpecFeatures_ProgSetpoint";
constexpr const char* kEnableGrams = "SpecFeatures_EnableGrams";

// What the command line gave, kept apart from the stored values. Cleared for a value once
// a save writes the operator's own choice for it.
struct CommandLineValues {
  std::mutex mu;
  std::int32_t comPort = 0;
  std::int32_t baudRate = 0;
  std::int32_t sectionPort = 0;  // names the per-port section for the whole run
};

CommandLineValues& TheCommandLine() {
  static CommandLineValues values;
  return values;
}

struct IniPathOverride {
  std::mutex mu;
  std::filesystem::path path;
};

IniPathOverride& TheIniPath() {
  static IniPathOverride value;
  return value;
}

// A value of another type or size reads as false. The four bytes are tested together, so byte
// order does not matter: 00 01 00 00 is true.
bool ReadSwitch(HKEY key, const char* name) {
  DWORD type = 0;
  unsigned char bytes[4] = {};
  DWORD size = sizeof bytes;
  if (RegQueryValueEx(key, name, &type, bytes, &size) != ERROR_SUCCESS) return false;
  return type == REG_DWORD && size == sizeof bytes &&
         (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
}

bool WriteSwitch(HKEY key, const char* name, bool on) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(on ? 1 : 0), 0, 0, 0};
  return RegSetValueEx(key, name, REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
}

}  // namespace

CSysSettings::CSysSettings() { LoadFromRegistry(); }

// baseline_ is copied too, so edits not yet saved still count as changed in the copy. writeAll_
// and processWide_ are left out and start as false.
CSysSettings::CSysSettings(const CSysSettings& other)
    : Stelvor::CSettings(), SysSettingsValues(other), baseline_(other.baseline_) {}

// processWide_ stays as it is, so assigning a dialog's copy to the process-wide instance does not
// strip its role. baseline_ comes along, so values the copy has already saved are not pending
// here.
CSysSettings& CSysSettings::operator=(const CSysSettings& other) {
  static_cast<SysSettingsValues&>(*this) = other;
  baseline_ = other.baseline_;
  return *this;
}

bool CSysSettings::Serialize(Stelvor::SettingsFailures failures, Stelvor::CSettingsStorage& storage,
                             Stelvor::SettingsDirection direction, Stelvor::SettingsValues values) {
  Stelvor::SettingsSerializer s(failures, storage, direction, values);
  const bool save = direction == Stelvor::SettingsDirection::kSave;
  // A save leaves alone what this object did not change (see the class comment).
  auto unchanged = [&](auto field) {
    return save && !writeAll_ && this->*field == baseline_.*field;
  };
  auto value = [&](std::string_view name, auto field, auto defaultValue) {
    if (!unchanged(field)) s.Value(name, this->*field, defaultValue);
  };
  using V = SysSettingsValues;
  value("Id", &V::id, 1u);
  value("EnableLinearization", &V::enableLinearization, 1);
  value("ComPort", &V::comPort, kComPortAuto);
  value("ComPortBaudRate", &V::comPortBaudRate, 19200);
  value("ComPortAddress", &V::comPortAddress, 127);
  value("ComQuorinTurnAround", &V::comQuorinTurnAround, 3);
  value("ComQuorinWaitEraseFlash", &V::comQuorinWaitEraseFlash, 3000);
  value("ComQuorinWaitWriteFile", &V::comQuorinWaitWriteFile, 150);
  value("ComQuorinWait", &V::comQuorinWait, 100);
  value("HistDataBufSize", &V::histDataBufSize, 10000);
  value("ExpertModeMenu", &V::expertModeMenu, 0);
  value("EnableIpcServer", &V::enableIpcServer, 0);
  value("EnableWizardConfig", &V::enableWizardConfig, 0);
  value("LogEnable", &V::logEnable, 0);
  value("LogDirectory", &V::logDirectory, "");
  value("LogOptions", &V::logOptions, 127);
  value("LogInterval", &V::logInterval, 30);
  value("LogA2dData", &V::logA2dData, 0);
  value("LogA2dDataCount", &V::logA2dDataCount, 10);
  value("SnapshotDir", &V::snapshotDir, "");
  value("SnapshotShowOnlyWithCtrlKey", &V::snapshotShowOnlyWithCtrlKey, 0);
  value("ManufacturingIniFile", &V::manufacturingIniFile, "");
  if (!unchanged(&V::quorinHmiGuid)) {
    std::array<std::uint8_t, 16> bytes = GuidToBytes(quorinHmiGuid);
    // A load converts back only when the read succeeds; otherwise the field keeps the GUID it
    // held.
    if (s.Binary("QuorinHmiGUID", bytes.data(), bytes.size()) && !save) {
      quorinHmiGuid = GuidFromBytes(bytes);
    }
  }
  value("HistGraphScaleX", &V::histGraphScaleX, 3);
  value("HistGraphScaleY", &V::histGraphScaleY, 7);
  value("HistGraphScaleCustomValue", &V::histGraphScaleCustomValue, 1.0);
  value("PidDiagShowFilteredData", &V::pidDiagShowFilteredData, 1);
  return s.Result();
}

bool CSysSettings::LoadFromRegistry() {
  LoadSpecFeatures(specFeaturesProgSetpoint, specFeaturesEnableGrams);
  manufacturingSupport =
      IniFile(ProgramIniPath()).GetPrivateProfileInt("ManufacturingSupport", "Enabled", 0) != 0 ? 1
                                                                                                : 0;
  CSysSettingsStorageRegistry storage;
  bool result = Load(storage);
  if (processWide_) ApplyProcessWideRules();
  // Taken after the rules, so a value they replaced counts as unchanged. On the process-wide
  // instance a stored HistDataBufSize of 500 becomes 1000 both here and in the baseline, and an
  // ordinary save leaves the 500 in the registry.
  baseline_ = *this;
  return result;
}

void CSysSettings::ApplyProcessWideRules() {
  CommandLineValues& cl = TheCommandLine();
  std::lock_guard<std::mutex> lock(cl.mu);
  if (cl.comPort > 0) comPort = cl.comPort;
  if (cl.baudRate > 0) comPortBaudRate = cl.baudRate;
  if (histDataBufSize < kMinHistDataBufSize) histDataBufSize = kMinHistDataBufSize;
}

bool CSysSettings::SaveToRegistry() {
  // A switch this object did not change is passed as stored, so it is not written.
  bool storedProgSetpoint = false;
  bool storedEnableGrams = false;
  LoadSpecFeatures(storedProgSetpoint, storedEnableGrams);
  bool switchesOk = SaveSpecFeatures(
      specFeaturesProgSetpoint != baseline_.specFeaturesProgSetpoint ? specFeaturesProgSetpoint
                                                                     : storedProgSetpoint,
      specFeaturesEnableGrams != baseline_.specFeaturesEnableGrams ? specFeaturesEnableGrams
                                                                   : storedEnableGrams);
  // Started for one port, the settings live in that port's section; when the operator
  // moves to another port they follow it, so the port-specific values are the new port's.
  CommandLineValues& cl = TheCommandLine();
  std::int32_t previousSection = 0;
  {
    // The lock ends with this block because SysSettingsSectionPort and the storage's constructor
    // below take the same mutex, and one thread may not lock a std::mutex twice.
    std::lock_guard<std::mutex> lock(cl.mu);
    previousSection = cl.sectionPort;
    // Started for port 3, a save with port 5 moves the section to ComSec5. Choosing kComPortAuto,
    // or running without a command-line port, leaves the section as it was.
    if (cl.sectionPort > 0 && comPort != baseline_.comPort && comPort > 0 &&
        comPort != kComPortAuto)
      cl.sectionPort = comPort;
  }
  // A new section gets every value, not only the changed ones.
  writeAll_ = SysSettingsSectionPort() != previousSection;
  // Built after the section is settled, since its constructor asks for the key path just once.
  CSysSettingsStorageRegistry storage;
  bool saved = Save(storage);
  writeAll_ = false;
  std::lock_guard<std::mutex> lock(cl.mu);
  if (saved) {
    // Compared before baseline_ is replaced below, which would hide the change. With the
    // command-line value at zero, later loads keep the stored choice; sectionPort is not cleared.
    if (comPort != baseline_.comPort) cl.comPort = 0;
    if (comPortBaudRate != baseline_.comPortBaudRate) cl.baudRate = 0;
    baseline_ = *this;
  } else {
    // After a failed save the path names the former section again. baseline_ still differs from
    // the changed fields, so the next save tries them again.
    cl.sectionPort = previousSection;
  }
  return saved && switchesOk;
}

bool CSysSettings::LoadSpecFeatures(bool& progSetpoint, bool& enableGrams) {
  // Set first, so that both outputs are defined when the key cannot be opened.
  progSetpoint = false;
  enableGrams = false;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, SysSettingsKeyPath(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  progSetpoint = ReadSwitch(key, kProgSetpoint);
  enableGrams = ReadSwitch(key, kEnableGrams);
  RegCloseKey(key);
  return true;
}

bool CSysSettings::SaveSpecFeatures(bool progSetpoint, bool enableGrams) {
  bool storedProgSetpoint = false;
  bool storedEnableGrams = false;
  LoadSpecFeatures(storedProgSetpoint, storedEnableGrams);
  if (progSetpoint == storedProgSetpoint && enableGrams == storedEnableGrams) return true;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, SysSettingsKeyPath(), REG_OPTION_NON_VOLATILE, KEY_WRITE,
                     &key) != ERROR_SUCCESS) {
    return false;
  }
  bool ok = true;
  // The write stands before ok, so && cannot skip it: the second switch is tried even when the
  // first one failed, and ok remembers the failure.
  if (progSetpoint != storedProgSetpoint) ok = WriteSwitch(key, kProgSetpoint, progSetpoint) && ok;
  if (enableGrams != storedEnableGrams) ok = WriteSwitch(key, kEnableGrams, enableGrams) && ok;
  RegCloseKey(key);
  return ok;
}

CSysSettingsStorageRegistry::CSysSettingsStorageRegistry()
    : Stelvor::CSettingsStorageRegistry(HKEY_CURRENT_USER, SysSettingsKeyPath()) {}

CSysSettings& GetSysSettings() {
  // Never destroyed: worker threads may still read it while the process exits, and
  // destroying it would save nothing.
  static CSysSettings* const instance = [] {
    // The constructor loads while processWide_ is still false, so the rules are not applied. The
    // second load, after the flag is set, applies them and takes the baseline again.
    auto* settings = new CSysSettings();
    settings->processWide_ = true;
    settings->LoadFromRegistry();
    return settings;
  }();
  return *instance;
}

bool IsManufacturingSupportEnabled() { return GetSysSettings().manufacturingSupport != 0; }

// Takes the command-line mutex through SysSettingsSectionPort, so a caller must not hold it.
std::string SysSettingsKeyPath() {
  const std::int32_t port = SysSettingsSectionPort();
  if (port <= 0) return std::string(kProgramKey);
  return std::string(kProgramKey) + "\\ComSec" + std::to_string(port);
}

std::int32_t SysSettingsSectionPort() {
  CommandLineValues& cl = TheCommandLine();
  std::lock_guard<std::mutex> lock(cl.mu);
  return cl.sectionPort;
}

// One port fills two fields that can part later: saving another port clears comPort but leaves
// sectionPort above 0. The rules run only during a load, so an instance loaded before this call
// misses the values until it loads again.
void SetSysSettingsCommandLine(std::int32_t comPort, std::int32_t baudRate) {
  CommandLineValues& cl = TheCommandLine();
  std::lock_guard<std::mutex> lock(cl.mu);
  cl.comPort = comPort;
  cl.baudRate = baudRate;
  cl.sectionPort = comPort;
}

std::filesystem::path ProgramIniPath() {
  IniPathOverride& o = TheIniPath();
  std::lock_guard<std::mutex> lock(o.mu);
  return o.path.empty() ? ProgramDir() / "QuorinLink.ini" : o.path;
}

// An empty path brings the default back. An object already loaded keeps its manufacturing flag
// until its next LoadFromRegistry.
void SetProgramIniPath(const std::filesystem::path& path) {
  IniPathOverride& o = TheIniPath();
  std::lock_guard<std::mutex> lock(o.mu);
  o.path = path;
}
