// QuorinCloneUtil: the clone writer (object type 21) behind the export CreateObjImpl.
#include "cloneutil/clone_hex_writer.h"

extern "C" __attribute__((visibility("default"))) HRESULT CreateObjImpl(void*, int type, void** out,
                                                                        int) {
  if (HRESULT hr = platform::BeginCreate(out); FAILED(hr)) return hr;
  if (type != kCloneWriterObjectType) return E_OUTOFMEMORY;
  return platform::NewObject<ICloneHexWriter, CCloneHexWriter>(out);
}
