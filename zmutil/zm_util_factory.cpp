#include "zmutil/zm_util_factory.h"

#include <cstring>

#include "platform/util_object.h"
#include "zmutil/obj_email.h"
#include "zmutil/obj_exception_logger.h"
#include "zmutil/obj_ftp.h"
#include "zmutil/obj_misc.h"
#include "zmutil/obj_resource_data.h"
#include "zmutil/obj_zlib.h"

namespace zmutil {

HRESULT CreateObject(std::uint32_t type, IObjBase** out, const void* context) {
  HRESULT hr = platform::BeginCreate(reinterpret_cast<void**>(out));
  if (FAILED(hr)) return hr;
  void** slot = reinterpret_cast<void**>(out);
  switch (type) {
    case kZmObjZlib: {
      GUID id{};
      if (context) std::memcpy(&id, context, sizeof id);
      return platform::NewObject<IObjBase, CObjZlib>(slot, &id);
    }
    case kZmObjResourceData: return platform::NewObject<IObjBase, CObjResourceData>(slot);
    case kZmObjMisc: return platform::NewObject<IObjBase, CObjMisc>(slot);
    case kZmObjExceptionLogger: return platform::NewObject<IObjBase, CObjExceptionLogger>(slot);
    case kZmObjEmail: return platform::NewObject<IObjBase, CObjEmail>(slot);
    case kZmObjFtp: return platform::NewObject<IObjBase, CObjFtp>(slot);
    default: return E_INVALIDARG;
  }
}

}  // namespace zmutil
