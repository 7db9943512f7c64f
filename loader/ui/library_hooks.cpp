// Linked whole into QuorinLoaderUtil.so only: when the library is loaded, its dialogs and
// its own message boxes are installed (the library keeps its own copy of the toolkit, so
// the program's prompt service does not reach it).
#include <memory>

#include "loader/ui/qt_loader_dialogs.h"
#include "toolkit/ui/qt_message_box.h"

namespace {

__attribute__((constructor)) void InstallLoaderUi() {
  loader::SetLoaderDialogs(&loader::TheQtLoaderDialogs());
  SetPromptService(std::make_shared<QtMessageBoxService>());
}

}  // namespace
