// A stream for tests to give particular answers: every operation is E_NOTIMPL (Commit S_OK)
// until a test overrides it.
#pragma once

#include <random>
#include <string>

#include "platform/stream.h"

class StreamStub : public platform::StreamImpl {
 public:
  HRESULT Read(void*, ULONG, ULONG* read) override {
    if (read) *read = 0;
    return E_NOTIMPL;
  }
  HRESULT Write(const void*, ULONG, ULONG* written) override {
    if (written) *written = 0;
    return E_NOTIMPL;
  }
  HRESULT Seek(std::int64_t, std::uint32_t, std::uint64_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(std::uint64_t) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) override {
    return E_NOTIMPL;
  }
  HRESULT Commit(std::uint32_t) override { return S_OK; }
};

// `size` bytes of a fixed pseudo-random sequence.
inline std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}
