// The loader's dialogs as the loader object runs them, over Qt.
#pragma once

#include "loader/loader_dialogs.h"

namespace loader {

class QtLoaderDialogs final : public ILoaderDialogs {
 public:
  int RunLoaderDialog(void* parent, const LoaderUpgradeInfo& info) override;
  int RunUnattendedDialog(void* parent, const LoaderUpgradeInfo& info) override;
};

QtLoaderDialogs& TheQtLoaderDialogs();

}  // namespace loader
