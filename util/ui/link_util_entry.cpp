// The entry of the utility library QuorinLinkUtil.so: its one export, CreateObjImpl, and
// its start-up, which sends its log lines to the host program's error log.
#include <memory>

#include "toolkit/logging.h"
#include "util/intl_util.h"
#include "util/ui/dialog_translator.h"

namespace {

__attribute__((constructor)) void StartLibrary() {
  Logging::ConnectErrLogObject(kQuorinLinkUtilId);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateObjImpl(const GUID* context,
                                                                        std::int32_t type,
                                                                        void** out) {
  static const bool hookReady = [] {
    IntlState::Process().SetHookFactory(
        [] { return std::make_unique<CDialogTranslator>(IntlState::Process()); });
    return true;
  }();
  (void)hookReady;
  return CreateUtilObjImpl(context, type, out);
}
