// The library's export and its load and unload lines in the program's error log.
#include "loader/library_version.h"
#include "loader/loader_log.h"
#include "loader/quorin_loader.h"
#include "platform/guid.h"

namespace {

// The log channel of this library in the program's error log.
constexpr GUID kLoaderLogChannel = {
    0x0B28A307, 0xCB2F, 0x4E13, {0x98, 0xE4, 0xBF, 0xCE, 0x41, 0x4C, 0x48, 0x4F}};

__attribute__((constructor)) void OnLoad() {
  Logging::ConnectErrLogObject(kLoaderLogChannel);
  loader::Log(Logging::InfoIndex) << "-------- Loading QuorinLoaderUtil(" << loader::VersionTail()
                                  << ")-----------" << Logging::EndLine;
}

__attribute__((destructor)) void OnUnload() {
  loader::Log(Logging::InfoIndex) << "Unloading QuorinLoaderUtil.dll" << Logging::EndLine;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateObjImpl(int type, void** out,
                                                                        int build) {
  return loader::CreateLoaderObject(type, out, build);
}
