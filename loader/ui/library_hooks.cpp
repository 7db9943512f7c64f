// Linked whole into QuorinLoaderUtil.so only: when the library is loaded, its dialogs and
// its own message boxes are installed (the library keeps its own copy of the toolkit, so
// the program's prompt service does not reach it).
#include <QApplication>
#include <memory>

#include "loader/ui/qt_loader_dialogs.h"
#include "toolkit/ui/message_box.h"

namespace {

// Without a Qt application (a program without windows) no box is shown; the answer is 0.
class LoaderPromptService final : public MessageBoxPromptService {
 public:
  int Show(const PromptRequest& request) override {
    return qobject_cast<QApplication*>(QCoreApplication::instance())
               ? MessageBoxPromptService::Show(request)
               : 0;
  }
};

__attribute__((constructor)) void InstallLoaderUi() {
  loader::SetLoaderDialogs(&loader::TheQtLoaderDialogs());
  SetPromptService(std::make_shared<LoaderPromptService>());
}

}  // namespace
