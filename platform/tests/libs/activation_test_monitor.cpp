// A library that serves the serial-monitor class with a plain object, for the activation
// tests: they copy it beside a program as its monitor library.
#include "platform/com.h"
#include "platform/reg_free_activation.h"

namespace {

struct IProbe : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{B2000000-0000-0000-0000-000000000001}");

 protected:
  ~IProbe() = default;
};

class Probe final : public platform::UnknownImpl<IProbe> {};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid,
                                                                            const IID& iid,
                                                                            void** out) {
  return platform::GetClassObject<Probe>(platform::kMonitorWindowClsid, clsid, iid, out);
}
