// The program's side of the remote-control server: configuration files and snapshots
// through the configuration layer, the wizards and closing through the main window (on its
// own thread), and the one server object of the process, which the start-up code starts
// and ends with the others.
#pragma once

#include <QPointer>
#include <memory>

#include "comm/ipc_command_host.h"
#include "comm/ipc_server.h"

class CMainFrame;

class CProgramIpcCommandHost final : public IIpcCommandHost {
 public:
  explicit CProgramIpcCommandHost(CMainFrame* frame);

  bool LoadAndDownloadConfiguration(const std::string& path) override;
  bool WriteSnapshot(const std::string& path) override;
  // The firmware-upgrade bridge is not part of the program yet: false.
  bool InstallFirmware(const std::string& path) override;
  std::optional<int> RunWizard(Wizard wizard, int parameter,
                               std::chrono::milliseconds timeout) override;
  void CloseMainWindow() override;

 private:
  QPointer<CMainFrame> frame_;  // used on the user-interface thread only
};

// The process's server (made on first use, before StartAll).
CQuorinLinkIpcServer& ProgramIpcServer();
