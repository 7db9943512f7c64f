/*
 * Connects the shell's firmware commands to the loader and clone libraries, and offers the same
 * loader without a window. The installed entries look up the target data manager at each call, so
 * nothing here holds on to an instrument between commands. Small adapter classes put the loader
 * and a progress dialog behind the interfaces the frame and the clone code expect.
 */
#include "app/firmware_commands.h"

#include <QApplication>

#include "app/main_frame.h"
#include "app/shell_services.h"
#include "comm/target_data_mgr.h"
#include "config/flash_clone.h"
#include "config/quorin_software_loader.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/progress_dialog.h"

namespace {

constexpr std::uint32_t kTextLoaderTitle = 2;
constexpr std::uint32_t kTextPleaseWait = 18182;
constexpr std::uint32_t kTextConfirmCancel = 18024;

class SoftwareUpgrade final : public ISoftwareUpgrade {
 public:
  explicit SoftwareUpgrade(std::unique_ptr<CQuorinSoftwareLoader> loader)
      : loader_(std::move(loader)) {}
  void Run(QWidget* parent) override {
    if (!loader_->CheckTarget()) return;
    // The interactive loader always ends "cancelled"; it reports its own outcome.
    loader_->LoadSoftware(parent, nullptr);
  }

 private:
  std::unique_ptr<CQuorinSoftwareLoader> loader_;
};

class CloneProgress final : public ICloneProgress {
 public:
  // The position starts at 1, the lower end of the range, not at 0.
  explicit CloneProgress(QWidget* parent) : dialog_(TextRef::Id(kTextPleaseWait)) {
    dialog_.Create(parent);
    dialog_.SetRange(1, 100);
    dialog_.SetPos(1);
  }
  ~CloneProgress() override { dialog_.Close(); }
  void SetLabel(const std::string& label) override { dialog_.SetMessage(label); }
  void SetPosition(int percent) override { dialog_.SetPos(percent); }
  // The question comes up only once a cancel is pending, and No is its default button.
  bool CancelConfirmed() override {
    return dialog_.CheckCancel() &&
           MessageBoxById(kTextConfirmCancel, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  }

 private:
  CProgressDialog dialog_;
};

}  // namespace

void InstallFirmwareServices(ShellServices& services) {
  services.createSoftwareUpgrade = []() -> std::unique_ptr<ISoftwareUpgrade> {
    CTargetDataMgr* data = GetTargetDataMgr();
    if (!data) return nullptr;
    try {
      return std::make_unique<SoftwareUpgrade>(
          std::make_unique<CQuorinSoftwareLoader>(*data, LoadText(kTextLoaderTitle)));
    } catch (const IdException& error) {
      // The loader's constructor can throw; the operator sees the reason here, and the null result
      // tells the caller to stop.
      MessageBoxById(error.TextId());
      return nullptr;
    }
  };
  services.cloneTargetFlash = [](const std::string& path, bool hexFile) {
    CTargetDataMgr* data = GetTargetDataMgr();
    if (!data) return false;
    CFlashClone clone(*data);
    {
      // The inner block ends the progress dialog before the output file is written.
      CloneProgress progress(GetMainWindow());
      if (!clone.ReadTargetFlash(&progress)) return false;
    }
    return hexFile ? clone.WriteCloneHexFile(path) : clone.WriteCodeFile(path);
  };
}

bool InstallFirmwareUnattended(const std::string& path) {
  CTargetDataMgr* data = GetTargetDataMgr();
  if (!data) return false;
  try {
    CQuorinSoftwareLoader loader(*data, LoadText(kTextLoaderTitle));
    SoftwareUpgradeOptions options;
    options.softwareFile = path;
    return loader.LoadSoftware(nullptr, &options);
  } catch (const std::exception&) {
    return false;  // the remote caller learns of it from the answer
  }
}
