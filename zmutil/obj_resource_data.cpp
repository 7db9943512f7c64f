#include "zmutil/obj_resource_data.h"

#include <new>
#include <string_view>

#include "platform/memory_stream.h"
#include "toolkit/resource_data.h"
#include "zmutil/obj_misc.h"
#include "zmutil/obj_zlib.h"

namespace zmutil {

namespace {

std::string KeyOf(ResourceName name) {
  if (IsIntResource(name))
    return ResourceId(static_cast<int>(reinterpret_cast<std::uintptr_t>(name))).Key();
  return ResourceId(std::string_view(name)).Key();
}

}  // namespace

HRESULT CObjResourceData::SelectResourceById(ResourceName type, std::uint16_t id,
                                             ModuleHandle module) {
  return SelectResource(type, MakeIntResource(id), module);
}

HRESULT CObjResourceData::SelectResource(ResourceName type, ResourceName name,
                                         ModuleHandle module) {
  try {
    selected_ = std::make_unique<Selection>(Selection{KeyOf(type), KeyOf(name), module});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CObjResourceData::UpdateResource(const void*, std::uint32_t, std::uint32_t) {
  return selected_ ? E_NOTIMPL : E_OUTOFMEMORY;
}

HRESULT CObjResourceData::GetResourceStream(IStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!selected_) return E_OUTOFMEMORY;
  const ResourceData resource(ResourceId(std::string_view(selected_->type)),
                              ResourceId(std::string_view(selected_->name)), selected_->module);
  std::size_t size = 0;
  const void* bytes = resource.GetData(size);
  if (!bytes || size == 0) return E_FAIL;
  platform::BaseT<IStream> plain;
  plain.Attach(
      platform::MemoryStream::Create(std::string_view(static_cast<const char*>(bytes), size)));
  if (!plain) return E_OUTOFMEMORY;

  CObjZlib zlib(&AnyStreamId);
  const HRESULT stored = zlib.IsCompressedStream(plain.Get());
  plain->Seek(0, STREAM_SEEK_SET, nullptr);
  if (stored != S_OK) {
    // Plain data: handed out from its start, not where the header check left it.
    *out = plain.Detach();
    return S_OK;
  }
  platform::BaseT<IStream> restored;
  restored.Attach(platform::MemoryStream::Create());
  if (!restored) return E_OUTOFMEMORY;
  const HRESULT hr = zlib.UncompressStream(plain.Get(), restored.Get());
  if (FAILED(hr)) return hr;
  restored->Seek(0, STREAM_SEEK_SET, nullptr);
  *out = restored.Detach();
  return hr;
}

HRESULT CObjResourceData::SaveResourceToFile(const char* path) {
  platform::BaseT<IStream> stream;
  HRESULT hr = GetResourceStream(stream.Out());
  if (FAILED(hr)) return hr;
  stream->Seek(0, STREAM_SEEK_SET, nullptr);
  CObjMisc misc;
  return misc.WriteStreamToFile(stream.Get(), path);
}

}  // namespace zmutil
