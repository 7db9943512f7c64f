// A stream over a growing block of memory, with the semantics of a Windows memory stream:
// Read answers S_OK even when fewer bytes come, Write grows the block, Seek past the end is
// allowed (a later write fills the gap with zeros).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/stream.h"

namespace platform {

class MemoryStream final : public StreamImpl {
 public:
  // A new stream (one reference, the caller's), empty or holding a copy of `data`, at
  // position 0; null when memory is short.
  static IStream* Create(std::string_view data = {});

  HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
  HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) override;
  HRESULT SetSize(std::uint64_t size) override;
  HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                 std::uint64_t* written) override;
  HRESULT Commit(std::uint32_t) override { return S_OK; }

  // The bytes of a stream made by Create (for tests and callers that made it), valid until
  // the next change.
  std::string_view Data() const { return {data_.get(), size_}; }

 private:
  MemoryStream() = default;
  // Room for at least `size` bytes; false when memory is short. The block grows by realloc,
  // which moves large blocks by remapping their pages rather than copying them.
  bool Reserve(std::uint64_t size);

  struct Free {
    void operator()(char* p) const;
  };
  std::unique_ptr<char, Free> data_;
  std::uint64_t size_ = 0;
  std::uint64_t capacity_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace platform
