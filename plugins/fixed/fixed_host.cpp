/*
 * Asks the dynamic loader which library holds this code, and from that one answer gives both the
 * module's path and its handle. The object factory is an atomic pointer that can be swapped at run
 * time, with the program's own factory as the fallback. Binding the translation installs the
 * string table first.
 */
#include "plugins/fixed/fixed_host.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "config/program_objects.h"
#include "plugins/fixed/fixed_strings.h"
#include "toolkit/translated_strings.h"

namespace {

std::atomic<QuorinLinkCreateObjFn*> installedFactory{nullptr};

Dl_info OwnModuleInfo() {
  Dl_info info{};
  // Any function of this module names the module.
  if (dladdr(reinterpret_cast<const void*>(&OwnModuleInfo), &info) == 0) info = Dl_info{};
  return info;
}

}  // namespace

std::filesystem::path OwnModulePath() {
  const Dl_info info = OwnModuleInfo();
  return info.dli_fname ? std::filesystem::path(info.dli_fname) : std::filesystem::path();
}

const void* OwnModuleHandle() { return OwnModuleInfo().dli_fbase; }

QuorinLinkCreateObjFn* SetHostObjectFactory(QuorinLinkCreateObjFn* factory) {
  return installedFactory.exchange(factory);
}

QuorinLinkCreateObjFn* HostObjectFactory() {
  // Loaded once into a local, so the test and the returned value are the same pointer even if
  // another thread swaps the factory in between.
  QuorinLinkCreateObjFn* factory = installedFactory.load();
  return factory ? factory : ProgramObjectFactory();
}

QuorinSpecialFeatureSet HostFeatures() {
  QuorinLinkCreateObjFn* factory = HostObjectFactory();
  return factory ? QuerySpecialFeatures(factory) : QuorinSpecialFeatureSet{};
}

void BindFixedTranslation() {
  InstallFixedStrings();
  static std::once_flag once;
  std::call_once(once, [] { BindTranslator(OwnModuleHandle(), 0, 0); });
}
