#include "platform/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

IStream* MemoryStream::Create(std::string_view data) {
  auto* stream = new (std::nothrow) MemoryStream();
  if (!stream) return nullptr;
  try {
    stream->data_.assign(data);
  } catch (const std::bad_alloc&) {
    stream->Release();
    return nullptr;
  }
  return stream;
}

HRESULT MemoryStream::Read(void* buffer, ULONG size, ULONG* read) {
  if (read) *read = 0;
  if (!buffer) return STG_E_INVALIDPOINTER;
  std::uint64_t available = position_ < data_.size() ? data_.size() - position_ : 0;
  ULONG n = static_cast<ULONG>(std::min<std::uint64_t>(available, size));
  if (n) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  if (read) *read = n;
  return S_OK;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG size, ULONG* written) {
  if (written) *written = 0;
  if (!buffer) return STG_E_INVALIDPOINTER;
  try {
    if (position_ == data_.size()) {
      data_.append(static_cast<const char*>(buffer), size);  // the common case: at the end
    } else {
      if (position_ + size > data_.size()) data_.resize(position_ + size);
      if (size) std::memcpy(data_.data() + position_, buffer, size);
    }
  } catch (const std::exception&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  position_ += size;
  if (written) *written = size;
  return S_OK;
}

HRESULT MemoryStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) {
  std::int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(data_.size()); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  if (move < 0 && base + move < 0) return STG_E_INVALIDFUNCTION;
  position_ = static_cast<std::uint64_t>(base + move);
  if (position) *position = position_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(std::uint64_t size) {
  try {
    data_.resize(size);
  } catch (const std::exception&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                             std::uint64_t* written) {
  if (read) *read = 0;
  if (written) *written = 0;
  if (!target) return STG_E_INVALIDPOINTER;
  std::uint64_t available = position_ < data_.size() ? data_.size() - position_ : 0;
  std::uint64_t remaining = std::min(available, count);
  std::uint64_t totalRead = 0, totalWritten = 0;
  HRESULT hr = S_OK;
  while (remaining > 0 && SUCCEEDED(hr)) {
    ULONG chunk = static_cast<ULONG>(std::min<std::uint64_t>(remaining, 1u << 20));
    ULONG done = 0;
    hr = target->Write(data_.data() + position_, chunk, &done);
    totalRead += chunk;
    totalWritten += done;
    position_ += chunk;
    remaining -= chunk;
    if (SUCCEEDED(hr) && done < chunk) break;
  }
  if (read) *read = totalRead;
  if (written) *written = totalWritten;
  return hr;
}

}  // namespace platform
