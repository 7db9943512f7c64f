#include "loader/ui/progress_notify.h"

#include "loader/loader_texts.h"
#include "toolkit/prompt.h"

namespace loader {

CVevevidaDigitalNotify::CVevevidaDigitalNotify(CProgressDialogChild& window) : window_(window) {
  window_.SetRange(0, 100);
}

void CVevevidaDigitalNotify::ConfirmCancel() {
  if (!window_.CheckCancel()) return;
  PromptRequest request;
  request.text = LoaderText(kTxtConfirmCancelDownload);
  request.caption = LoaderText(kTxtDownloading);
  request.type = MB_YESNO | MB_ICONQUESTION;
  request.owner = &window_;
  if (ShowPrompt(request) == IDYES) throw 1;
}

int CVevevidaDigitalNotify::SetStatus(CancelButton cancel, int, const char* text,
                                      std::int32_t colour) {
  window_.EnableCancel(cancel == CancelButton::kEnabled);
  window_.SetStatus(text ? text : "", colour);
  ConfirmCancel();
  return 0;
}

int CVevevidaDigitalNotify::SetProgress(int percent) {
  window_.SetPos(percent);
  ConfirmCancel();
  return 0;
}

int CVevevidaDigitalNotify::Step() {
  window_.StepIt();
  ConfirmCancel();
  return 0;
}

int CVevevidaDigitalNotify::SetMarquee(int on, int) {
  window_.SetMarquee(on != 0);
  return 0;
}

}  // namespace loader
