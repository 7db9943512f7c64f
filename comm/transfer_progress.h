// The progress window of a long instrument operation (file transfers, flash clone): a
// message line, a range and position, and a Cancel button the operation polls. The shell
// shows it as its progress dialog on the main window; headless runs and tests install
// their own. The operation runs on the caller's thread; a window shown for another thread
// is the installer's business (it reaches the user-interface thread itself).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/service_slot.h"

class ITransferProgress {
 public:
  virtual ~ITransferProgress() = default;
  // Shows the window; false when it could not be shown (the operation goes on without).
  virtual bool Create() = 0;
  virtual bool IsCreated() const = 0;
  virtual void SetText(std::string_view text) = 0;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPos(int position) = 0;
  // Whether Cancel was pressed since the last call; the call clears it.
  virtual bool IsCancelled() = 0;
};

// Makes a window with the given caption, not yet shown.
class ITransferProgressFactory {
 public:
  virtual ~ITransferProgressFactory() = default;
  virtual std::unique_ptr<ITransferProgress> Make(const std::string& caption) = 0;
};

// Installs the process-wide factory (empty removes it); returns the previous one.
std::shared_ptr<ITransferProgressFactory> SetTransferProgressFactory(
    std::shared_ptr<ITransferProgressFactory> factory);
using TransferProgressFactoryScope =
    ServiceScope<ITransferProgressFactory, &SetTransferProgressFactory>;

// A window from the installed factory; a window that shows nothing when none is installed.
std::unique_ptr<ITransferProgress> MakeTransferProgress(const std::string& caption);
