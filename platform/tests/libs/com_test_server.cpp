// A library serving one class through DllGetClassObject, loaded by the creation tests.
#include <atomic>

#include "com_test_server.h"

namespace {

std::atomic<std::int32_t> g_live{0};

class Counter final : public platform::UnknownImpl<ICounter> {
 public:
  Counter() { ++g_live; }
  ~Counter() override { --g_live; }
  std::int32_t Increment() override { return ++value_; }
  std::int32_t LiveObjects() override { return g_live; }

 private:
  std::int32_t value_ = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid,
                                                                            const IID& iid,
                                                                            void** out) {
  return platform::GetClassObject<Counter>(kCounterClsid, clsid, iid, out);
}

static_assert(std::is_same_v<decltype(&DllGetClassObject), DllGetClassObjectFn>);
