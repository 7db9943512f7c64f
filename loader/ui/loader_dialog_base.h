// What the loader's two dialogs share: the embedded progress window, the load itself with
// the wait for the unit's application, and the operator's view of that wait.
#pragma once

#include <QDialog>
#include <chrono>
#include <optional>
#include <string>

#include "loader/program_job.h"
#include "loader/ui/progress_dialog_child.h"
#include "toolkit/quorin_loader_api.h"

namespace loader {

// Colours of the waiting line: amber after 20 s, red after 30 s (COLORREF, red low).
inline constexpr std::int32_t kWaitLongColour = 0x5CFFFF;
inline constexpr std::int32_t kWaitTooLongColour = 0x5C5CFF;

class LoaderDialogBase : public QDialog, public QLL::IQuorinLoaderStartApplicationCallback {
  Q_OBJECT

 public:
  LoaderDialogBase(QWidget* parent, const LoaderUpgradeInfo& info);

  int ContinueWaiting() override;
  CProgressDialogChild& Progress() { return *progress_; }

 protected:
  // The job and, with a host callback, the wait for the application. Returns the text of
  // the error that ended it (empty: success); `cancelled` tells a cancellation apart.
  std::string Load(const LoadRequest& request, bool* cancelled);

  LoaderUpgradeInfo info_;
  CProgressDialogChild* progress_;

 private:
  std::chrono::steady_clock::time_point waitStart_;
};

}  // namespace loader
