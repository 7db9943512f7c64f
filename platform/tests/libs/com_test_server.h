// The class that com_test_server.so serves, shared by the library and its tests.
#pragma once

#include <cstdint>

#include "platform/com.h"

inline constexpr CLSID kCounterClsid = platform::MakeGuid("{5B1C7E2A-9D4F-4C61-A3B8-0E27F1D6C945}");

struct ICounter : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{C0A9E514-72B3-4D8E-9F16-3A5D0B7C2E81}");
  virtual std::int32_t Increment() = 0;
  // Objects of this class alive in the library now.
  virtual std::int32_t LiveObjects() = 0;

 protected:
  ~ICounter() = default;
};
