// The programming job's notifier over an embedded progress window: status, progress and
// steps go to the window; a Cancel pressed there is confirmed and then ends the load.
#pragma once

#include "loader/ui/progress_dialog_child.h"
#include "toolkit/quorin_loader_api.h"

namespace loader {

class CVevevidaDigitalNotify final : public IVevevidaDigitalNotify {
 public:
  explicit CVevevidaDigitalNotify(CProgressDialogChild& window);

  int OnMessage(const char*, int) override { return static_cast<int>(E_NOTIMPL); }
  int OnStatus(int, int) override { return static_cast<int>(E_NOTIMPL); }
  int OnProgress(int, int) override { return static_cast<int>(E_NOTIMPL); }
  int SetStatus(CancelButton cancel, int phase, const char* text, std::int32_t colour) override;
  int SetProgress(int percent) override;
  int Step() override;
  int SetMarquee(int on, int intervalMs) override;

 private:
  // Throws the integer 1 when the operator confirms a pressed Cancel.
  void ConfirmCancel();

  CProgressDialogChild& window_;
};

}  // namespace loader
