// The program's one export, part of the executable itself (an object file of a static
// library that nothing references would be left out of the link). The export list
// (quorin_link_exports.list) names it alone.
#include "app/quorin_link_objects.h"

extern "C" __attribute__((visibility("default"))) HRESULT CreateObjImpl(std::int32_t type,
                                                                        IQuorinLinkObjBase** out) {
  try {
    return CreateQuorinLinkObject(type, out);
  } catch (...) {
    return E_FAIL;
  }
}

static_assert(std::is_same_v<decltype(CreateObjImpl), QuorinLinkCreateObjFn>);
