#include "loader/ui/loader_dialog_base.h"

#include "loader/loader_texts.h"
#include "loader/ui/progress_notify.h"
#include "toolkit/id_exception.h"

namespace loader {

LoaderDialogBase::LoaderDialogBase(QWidget* parent, const LoaderUpgradeInfo& info)
    : QDialog(parent), info_(info), progress_(new CProgressDialogChild(this)) {}

int LoaderDialogBase::ContinueWaiting() {
  const auto seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::steady_clock::now() - waitStart_)
                                            .count());
  char text[128];
  std::snprintf(text, sizeof text, LoaderText(kTxtWaitingForFlowmeter).c_str(), seconds);
  const std::int32_t colour = seconds > 30   ? kWaitTooLongColour
                              : seconds > 20 ? kWaitLongColour
                                             : kNoColour;
  progress_->SetStatus(text, colour);
  return progress_->CheckCancel() ? 0 : 1;
}

std::string LoaderDialogBase::Load(const LoadRequest& request, bool* cancelled) {
  *cancelled = false;
  try {
    CVevevidaDigitalNotify notify(*progress_);
    RunProgramJob(request, &notify);
    if (info_.hostCallback) {
      progress_->EnableCancel(true);
      progress_->CheckCancel();  // a press from before the wait does not count
      waitStart_ = std::chrono::steady_clock::now();
      if (!info_.hostCallback->WaitForApplication(this))
        throw IdException(kTxtUnableToStartSoftware);
    }
    return {};
  } catch (...) {
    const std::string text = LoadErrorText(std::current_exception());
    try {
      throw;
    } catch (int) {
      *cancelled = true;
    } catch (...) {
    }
    return text.empty() && !*cancelled ? LoaderText(kTxtErrorReadingFile) : text;
  }
}

}  // namespace loader
