// The object-factory contract of the program's libraries: each exports one plain function
// "CreateObjImpl" that hands out reference-counted objects by an integer type. This header
// holds what every side shares: the base of the utility libraries' objects (QuorinLinkUtil,
// QuorinLoaderUtil) with its implementation template, the steps every factory takes, the
// bounded copy behind GetErrorText, and the caller's binding by full path.
//
// Slot order of IUtilObjBase objects: AddRef, Release, GetErrorText, the destructor, the
// interface's own operations, then GetError (appended by utilobj::BaseT). Callers built
// apart from a library reach the objects through these slots only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com.h"
#include "platform/hresult.h"

inline constexpr char kCreateObjImplName[] = "CreateObjImpl";

// Base of the utility libraries' objects. Release deletes at zero; nobody else does.
struct IUtilObjBase : IRefCounted {
  // Copies the text of `code` into buffer, at most size bytes; a text that fills the
  // buffer is not terminated.
  virtual void GetErrorText(HRESULT code, char* buffer, std::size_t size) = 0;

 protected:
  virtual ~IUtilObjBase() = default;
};

namespace platform {

// Copies text into a caller's buffer of `size` bytes the way the libraries' GetErrorText
// does: whole UTF-8 characters only (one that does not fit is left out), the rest of the
// buffer zero-filled; a text of size bytes or more fills the buffer without a terminator.
void CopyTextBounded(std::string_view text, char* buffer, std::size_t size);

// The first two steps of every factory: a null address is E_POINTER (nothing is made);
// otherwise the interface pointer is cleared and S_OK returned.
inline HRESULT BeginCreate(void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_OK;
}

// The last steps: makes T (which starts with one reference, the caller's) and hands it
// out as Interface; E_OUTOFMEMORY with the pointer left null when it cannot be allocated.
template <class Interface, class T, class... Args>
HRESULT NewObject(void** out, Args&&... args) {
  T* made = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!made) return E_OUTOFMEMORY;
  *out = static_cast<Interface*>(made);
  return S_OK;
}

// A library's factory bound by the caller: the library at `library` (a bare file name is
// taken from ProgramDir()) stays loaded for the rest of the process. HRESULT_FROM_WIN32 of
// the reason when it cannot be loaded or has no "CreateObjImpl"; S_OK with *factory set.
HRESULT BindFactorySymbol(const std::filesystem::path& library, void** factory);

template <class Fn>
HRESULT BindFactory(const std::filesystem::path& library, Fn** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  void* symbol = nullptr;
  HRESULT hr = BindFactorySymbol(library, &symbol);
  if (SUCCEEDED(hr)) *factory = reinterpret_cast<Fn*>(symbol);
  return hr;
}

}  // namespace platform

namespace utilobj {

// The implementation of IUtilObjBase over an object interface: the count (1 at
// construction, the factory's caller owns it), AddRef/Release, GetErrorText through the
// GetError slot it appends after the interface's operations.
template <class Interface>
class BaseT : public Interface {
 public:
  ULONG AddRef() override { return count_.Add(); }
  ULONG Release() override {
    return count_.Drop([this] { delete this; });
  }
  void GetErrorText(HRESULT code, char* buffer, std::size_t size) override {
    platform::CopyTextBounded(GetError(code), buffer, size);
  }
  // The text of an error code; a class may answer its own.
  virtual std::string GetError(HRESULT /*code*/) { return "???? GetError: Not Implemented ????"; }

 protected:
  BaseT() = default;
  ~BaseT() override = default;

 private:
  platform::RefCount count_;
};

}  // namespace utilobj
