/*
 * Adapts the toolkit's progress dialog to the transfer interface by forwarding each call to it.
 * The factory supplies the main window as parent, and the dialog window itself is made only when
 * the transfer calls Create.
 */
#include "app/qt_transfer_progress.h"

#include "toolkit/ui/progress_dialog.h"

namespace {

class QtTransferProgress : public ITransferProgress {
 public:
  QtTransferProgress(const std::string& caption, QWidget* parent)
      : dialog_(TextRef(caption)), parent_(parent) {}

  bool Create() override { return dialog_.Create(parent_); }
  bool IsCreated() const override { return dialog_.Window() != nullptr; }
  void SetText(std::string_view text) override { dialog_.SetMessage(text); }
  void SetRange(int low, int high) override { dialog_.SetRange(low, high); }
  void SetPos(int position) override { dialog_.SetPos(position); }
  bool IsCancelled() override { return dialog_.CheckCancel(); }

 private:
  CProgressDialog dialog_;
  // Not owned; the main window at the time of Make, or null if there was none.
  QWidget* parent_;
};

}  // namespace

std::unique_ptr<ITransferProgress> QtTransferProgressFactory::Make(const std::string& caption) {
  return std::make_unique<QtTransferProgress>(caption, mainWindow_.data());
}
