// The base of ZmUtilDll's objects: IObjBase (AddRef, Release, GetErrorText) and BaseObjT,
// which implements it over an object interface and appends the virtual destructor after the
// interface's operations. Operations a concrete class adds after its destructor are reached
// only by code that knows the class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com.h"
#include "platform/hresult.h"

struct IObjBase {
  virtual ULONG AddRef() = 0;   // the new count
  virtual ULONG Release() = 0;  // the new count; the object is gone at 0
  // The text of `code` in buffer, at most size bytes (whole UTF-8 characters, the rest
  // zero-filled; a text of size bytes or more is not terminated).
  virtual void GetErrorText(HRESULT code, char* buffer, std::size_t size) = 0;

 protected:
  ~IObjBase() = default;
};

namespace zmutil {

// The text GetErrorText gives for `code`: empty for a code of the interface facility whose
// low word is 1000 or more (a string of the library, which has no string table), the
// system's description otherwise.
std::string ErrorTextOf(HRESULT code);

template <class Interface>
class BaseObjT : public Interface {
 public:
  ULONG AddRef() override { return count_.Add(); }
  ULONG Release() override {
    return count_.Drop([this] { delete this; });
  }
  void GetErrorText(HRESULT code, char* buffer, std::size_t size) override;
  virtual ~BaseObjT() = default;

 protected:
  BaseObjT() = default;

 private:
  platform::RefCount count_;  // 1 at construction: the factory's caller owns it
};

void CopyErrorText(HRESULT code, char* buffer, std::size_t size);

template <class Interface>
void BaseObjT<Interface>::GetErrorText(HRESULT code, char* buffer, std::size_t size) {
  CopyErrorText(code, buffer, size);
}

}  // namespace zmutil
