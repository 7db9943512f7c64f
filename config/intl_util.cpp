#include "config/intl_util.h"

#include <type_traits>

#include "platform/module.h"
#include "platform/paths.h"

HRESULT CreateUtilObject(const std::filesystem::path& library, const GUID* context, std::int32_t type,
                         void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const std::filesystem::path path =
      library.has_parent_path() ? library : platform::ProgramDir() / library;

  // The library stays mapped when this reference goes: objects it made live on.
  platform::Module module;
  if (DWORD error = module.Load(path); error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  auto* create = module.Function<std::remove_pointer_t<CreateUtilObjImplFn>>(kCreateObjImplName);
  if (!create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

  HRESULT hr = create(context, type, out);
  if (FAILED(hr)) *out = nullptr;  // a failure hands out nothing, whatever the factory left
  return hr;
}
