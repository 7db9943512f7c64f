// The loader's two dialogs as the loader object runs them. The user-interface part of the
// library installs the implementation when the library is loaded; without one (a program
// without windows) the dialogs cannot run and the calls fail.
#pragma once

#include "toolkit/quorin_loader_api.h"

namespace loader {

class ILoaderDialogs {
 public:
  // IDOK or IDCANCEL.
  virtual int RunLoaderDialog(void* parent, const LoaderUpgradeInfo& info) = 0;
  virtual int RunUnattendedDialog(void* parent, const LoaderUpgradeInfo& info) = 0;

 protected:
  ~ILoaderDialogs() = default;
};

void SetLoaderDialogs(ILoaderDialogs* dialogs);
ILoaderDialogs* LoaderDialogs();

}  // namespace loader
