// The program's object factory as tests want it: type 3 answers the special-features set
// the test chooses (`FakeHost::features`), with the feature texts unchanged.
#pragma once

#include <cstring>

#include "config/quorin_link_objects.h"
#include "platform/com.h"

struct FakeHost {
  static inline QuorinSpecialFeatureSet features{};
  static inline bool available = true;

  class Features final : public platform::RefCountedImpl<IQuorinSpecialFeatures> {
   public:
    HRESULT GetSpecialFeatures(QuorinSpecialFeatureSet* set) override {
      if (!set) return E_FAIL;
      *set = features;
      return S_OK;
    }
    HRESULT GetFeatureText(const char* text, char* buffer, std::uint32_t size) override {
      if (!text || !buffer || size == 0) return E_POINTER;
      std::strncpy(buffer, text, size - 1);
      buffer[size - 1] = '\0';
      return S_OK;
    }
  };

  static HRESULT CreateObjImpl(std::int32_t type, IQuorinLinkObjBase** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (type != kQuorinLinkObjSpecialFeatures) return E_INVALIDARG;
    if (!available) return E_OUTOFMEMORY;
    *out = new Features;
    return S_OK;
  }
};
