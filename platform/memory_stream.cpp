#include "platform/memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

void MemoryStream::Free::operator()(char* p) const { std::free(p); }

IStream* MemoryStream::Create(std::string_view data) {
  auto* stream = new (std::nothrow) MemoryStream();
  if (!stream) return nullptr;
  if (!stream->Reserve(data.size())) {
    stream->Release();
    return nullptr;
  }
  if (!data.empty()) std::memcpy(stream->data_.get(), data.data(), data.size());
  stream->size_ = data.size();
  return stream;
}

bool MemoryStream::Reserve(std::uint64_t size) {
  if (size <= capacity_ && data_) return true;
  std::uint64_t next = std::max<std::uint64_t>({size, capacity_ * 2, 256});
  if (next > SIZE_MAX / 2) return false;
  void* grown = std::realloc(data_.get(), static_cast<std::size_t>(next));
  if (!grown) return false;
  (void)data_.release();
  data_.reset(static_cast<char*>(grown));
  capacity_ = next;
  return true;
}

HRESULT MemoryStream::Read(void* buffer, ULONG size, ULONG* read) {
  if (read) *read = 0;
  if (!buffer) return STG_E_INVALIDPOINTER;
  const std::uint64_t available = position_ < size_ ? size_ - position_ : 0;
  const auto n = static_cast<ULONG>(std::min<std::uint64_t>(available, size));
  if (n) std::memcpy(buffer, data_.get() + position_, n);
  position_ += n;
  if (read) *read = n;
  return S_OK;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG size, ULONG* written) {
  if (written) *written = 0;
  if (!buffer) return STG_E_INVALIDPOINTER;
  const std::uint64_t end = position_ + size;
  if (!Reserve(end)) return STG_E_INSUFFICIENTMEMORY;
  // A write after a seek past the end leaves zeros in the gap.
  if (position_ > size_) std::memset(data_.get() + size_, 0, position_ - size_);
  if (size) std::memcpy(data_.get() + position_, buffer, size);
  position_ = end;
  size_ = std::max(size_, end);
  if (written) *written = size;
  return S_OK;
}

HRESULT MemoryStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) {
  std::int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(size_); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  if (move < 0 && base + move < 0) return STG_E_INVALIDFUNCTION;
  position_ = static_cast<std::uint64_t>(base + move);
  if (position) *position = position_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(std::uint64_t size) {
  if (!Reserve(size)) return STG_E_INSUFFICIENTMEMORY;
  if (size > size_) std::memset(data_.get() + size_, 0, size - size_);
  size_ = size;
  return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                             std::uint64_t* written) {
  if (read) *read = 0;
  if (written) *written = 0;
  if (!target) return STG_E_INVALIDPOINTER;
  const std::uint64_t available = position_ < size_ ? size_ - position_ : 0;
  std::uint64_t remaining = std::min(available, count);
  std::uint64_t totalRead = 0, totalWritten = 0;
  HRESULT hr = S_OK;
  while (remaining > 0 && SUCCEEDED(hr)) {
    const auto chunk = static_cast<ULONG>(std::min<std::uint64_t>(remaining, 1u << 20));
    ULONG done = 0;
    hr = target->Write(data_.get() + position_, chunk, &done);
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
