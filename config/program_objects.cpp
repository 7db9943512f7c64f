#include "config/program_objects.h"

#include <dlfcn.h>

#include <array>

QuorinLinkCreateObjFn* ProgramObjectFactory() {
  // The running executable's own dynamic symbols; it stays loaded, so the handle is kept.
  static void* const program = dlopen(nullptr, RTLD_LAZY);
  if (!program) return nullptr;
  return reinterpret_cast<QuorinLinkCreateObjFn*>(dlsym(program, kQuorinLinkCreateObjExport));
}

platform::BaseT<IQuorinLinkObjBase> CreateProgramObject(QuorinLinkObjType type,
                                                        QuorinLinkCreateObjFn* factory) {
  QuorinLinkCreateObjFn* create = factory ? factory : ProgramObjectFactory();
  if (!create) return nullptr;
  IQuorinLinkObjBase* object = nullptr;
  if (FAILED(create(type, &object))) return nullptr;
  return platform::BaseT<IQuorinLinkObjBase>::Adopt(object);
}

platform::BaseT<IQuorinSpecialFeatures> GetSpecialFeatures(QuorinLinkCreateObjFn* factory) {
  platform::BaseT<IQuorinLinkObjBase> object =
      CreateProgramObject(kQuorinLinkObjSpecialFeatures, factory);
  // The factory made this type for this number; the interface is the object's first base.
  return platform::BaseT<IQuorinSpecialFeatures>(
      static_cast<IQuorinSpecialFeatures*>(object.Get()));
}

QuorinSpecialFeatureSet QuerySpecialFeatures(QuorinLinkCreateObjFn* factory) {
  QuorinSpecialFeatureSet set;
  const platform::BaseT<IQuorinSpecialFeatures> features = GetSpecialFeatures(factory);
  if (!features || FAILED(features->GetSpecialFeatures(&set))) return QuorinSpecialFeatureSet{};
  return set;
}

std::string MapFeatureText(const std::string& text, QuorinLinkCreateObjFn* factory) {
  const platform::BaseT<IQuorinSpecialFeatures> features = GetSpecialFeatures(factory);
  if (!features) return text;
  std::array<char, 100> buffer{};
  if (FAILED(features->GetFeatureText(text.c_str(), buffer.data(), buffer.size()))) return text;
  return std::string(buffer.data());
}
