#include "toolkit/intl_util.h"

HRESULT CreateUtilObject(const std::filesystem::path& library, const GUID* context,
                         std::int32_t type, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CreateUtilObjImplFn create = nullptr;
  if (HRESULT bound = platform::BindFactory(library, &create); FAILED(bound)) return bound;
  HRESULT hr = create(context, type, out);
  if (FAILED(hr)) *out = nullptr;  // a failure hands out nothing, whatever the factory left
  return hr;
}
