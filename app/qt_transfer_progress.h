// The flash-file transfer's progress window: comm's progress interface shown as the
// toolkit's progress dialog over the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "comm/transfer_progress.h"

class QtTransferProgressFactory : public ITransferProgressFactory {
 public:
  std::unique_ptr<ITransferProgress> Make(const std::string& caption) override;
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

 private:
  QPointer<QWidget> mainWindow_;
};
