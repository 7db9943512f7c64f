// What the remote-control server needs of the rest of the program: configuration files,
// snapshots, the firmware upgrade, the wizards and the main window. The program installs
// one host; each operation answers as if the tool were absent (false, none) when the
// program does not have it. Called on the server thread; an operation that shows a window
// or notifies the user interface hands that work to the user-interface thread itself.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class IIpcCommandHost {
 public:
  enum class Wizard { kSoundSpeedCalibration = 0, kKavixInitialisation = 1 };

  // Loads the configuration file and downloads it to the instrument (forced, flash erased
  // first), then announces the changed files; true when the file was loaded.
  virtual bool LoadAndDownloadConfiguration(const std::string& path) = 0;
  // Writes the instrument's configuration to a snapshot file; true when written.
  virtual bool WriteSnapshot(const std::string& path) = 0;
  // Installs new firmware from the file through the upgrade tool (no owner window, nothing
  // shown on failure); true when done. False when the tool is not part of the program.
  virtual bool InstallFirmware(const std::string& path) = 0;
  // Runs the wizard modally on the user-interface thread and waits at most `timeout`: the
  // window's result, or none when it could not be run there in time (or is absent).
  virtual std::optional<int> RunWizard(Wizard wizard, int parameter,
                                       std::chrono::milliseconds timeout) = 0;
  // Asks the main window to close (queued; returns at once).
  virtual void CloseMainWindow() = 0;

 protected:
  ~IIpcCommandHost() = default;
};
