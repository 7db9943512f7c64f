// The factory behind ZmUtilDll's CreateObjImpl: a new object of each type on every call.
#pragma once

#include "zmutil/zm_util_objects.h"

namespace zmutil {

// E_POINTER for a null out; *out null, then E_INVALIDARG for an unknown type and
// E_OUTOFMEMORY when the object cannot be allocated. Type 1 reads `context` as the 16-byte
// stream identifier (null: all zero); the others ignore it.
HRESULT CreateObject(std::uint32_t type, IObjBase** out, const void* context);

}  // namespace zmutil
