// CObjMisc (object type 3): files as streams, and a stream written out to a file.
#pragma once

#include "zmutil/zm_util_objects.h"

namespace zmutil {

class CObjMisc final : public BaseObjT<IObjMisc> {
 public:
  CObjMisc() = default;
  HRESULT OpenFileStream(const char* path, FileStreamAccess access, IStream** out) override;
  ~CObjMisc() override = default;

  // Copies `source` from its position to its end into a new file at `path` in chunks of
  // 4096 bytes. S_OK at the source's end; a failed read or a short write deletes the file
  // (the read's error, or E_FAIL); E_FAIL when the file cannot be created.
  HRESULT WriteStreamToFile(IStream* source, const char* path);
};

}  // namespace zmutil
