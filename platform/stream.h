// The COM stream interfaces (ISequentialStream, IStream) with their standard slot order and
// identifiers, for the objects that hand data around as streams (file streams, memory
// streams, the compressed streams of the maker's utility library).
#pragma once

#include <cstdint>

#include "platform/com.h"

// Seek origins.
constexpr std::uint32_t STREAM_SEEK_SET = 0;
constexpr std::uint32_t STREAM_SEEK_CUR = 1;
constexpr std::uint32_t STREAM_SEEK_END = 2;

// Not filled by any stream here (Stat answers E_NOTIMPL); declared for the slot's shape.
struct STATSTG;

struct ISequentialStream : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773A}");
  // S_OK when every byte asked for came, S_FALSE when fewer; *read (optional) the count.
  virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  static constexpr IID Iid = platform::MakeGuid("{0000000C-0000-0000-C000-000000000046}");
  virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) = 0;
  virtual HRESULT SetSize(std::uint64_t size) = 0;
  virtual HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                         std::uint64_t* written) = 0;
  virtual HRESULT Commit(std::uint32_t flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) = 0;
  virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) = 0;
  virtual HRESULT Stat(STATSTG* stat, std::uint32_t flags) = 0;
  virtual HRESULT Clone(IStream** out) = 0;

 protected:
  ~IStream() = default;
};

// Identifiers that are only ever asked for and refused here.
inline constexpr IID IID_IMarshal = platform::MakeGuid("{00000003-0000-0000-C000-000000000046}");
inline constexpr IID IID_IStorage = platform::MakeGuid("{0000000B-0000-0000-C000-000000000046}");

namespace platform {

// The base of the streams here: reference counting, and E_NOTIMPL for the operations none of
// them offers (Revert, LockRegion, UnlockRegion, Stat, Clone).
class StreamImpl : public UnknownImpl<IStream> {
 public:
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, std::uint32_t) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 protected:
  StreamImpl() = default;
  ~StreamImpl() override = default;
};

}  // namespace platform
