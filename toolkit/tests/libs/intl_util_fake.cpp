// A utility library whose internationalisation object answers from a fixed table.
#include <cstring>
#include <string_view>
#include <type_traits>

#include "intl_util_fake.h"

namespace {

// The object, the factory and the tests all share this one block. Nothing here resets it, so
// counts and last-seen values carry over from one test to the next in the same process unless a
// test clears them.
IntlFakeControl g_control;

class IntlUtilFake final : public IIntlUtil {
 public:
  ULONG AddRef() override { return 1; }  // the process-wide object is never destroyed
  ULONG Release() override { return 1; }
  void GetErrorText(HRESULT, char* buffer, std::size_t size) override {
    if (size) std::strncpy(buffer, "fake", size);
  }
  HRESULT GetLanguageInfo(LanguageInfo*) override { return E_FAIL; }
  HRESULT AttachModule(const void* module, std::uint16_t language, std::uint32_t options) override {
    ++g_control.attachCalls;
    g_control.attachedModule = module;
    g_control.attachedLanguage = language;
    g_control.attachedOptions = options;
    return S_OK;
  }
  HRESULT IsTranslating(std::int32_t* translating) override {
    if (!translating) return E_POINTER;
    *translating = g_control.translating;
    return S_OK;
  }
  HRESULT TranslateString(const char* text, const char** translation) override {
    if (!text) return E_INVALIDARG;
    if (!translation) return E_POINTER;
    // Counted only after both pointer checks, so a refused call leaves translateCalls unchanged.
    ++g_control.translateCalls;
    *translation = std::string_view(text) == kFakeTranslatedText ? kFakeTranslationOfText : "";
    // An unknown text gives an empty string and S_FALSE. S_FALSE still passes SUCCEEDED, so a
    // caller has to compare with S_OK to know that a translation was found.
    return **translation ? S_OK : S_FALSE;
  }
  HRESULT TranslateById(std::int32_t number, const char** translation) override {
    if (number < 1) return E_INVALIDARG;
    if (!translation) return E_POINTER;
    ++g_control.translateCalls;
    *translation = number == kFakeTranslatedId  ? kFakeTranslationOfId
                   : number == kFakeBadFormatId ? kFakeBadFormatTranslation
                                                : "";
    return **translation ? S_OK : S_FALSE;
  }
  HRESULT GetLanguageTable(LanguageRow*, std::uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return E_FAIL;
  }
};

IntlUtilFake g_object;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateObjImpl(const GUID* context,
                                                                        std::int32_t type,
                                                                        void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The request is recorded before it is judged, so a test can see what was asked for even when
  // the factory refuses.
  g_control.lastContext = context ? *context : GUID_NULL;
  g_control.lastType = type;
  if (type != kIntlUtilObjectType) return E_INVALIDARG;
  // Comes after the type check: a wrong type gives E_INVALIDARG whatever factoryResult holds.
  if (FAILED(g_control.factoryResult)) return g_control.factoryResult;
  *out = static_cast<IIntlUtil*>(&g_object);
  return S_OK;
}

extern "C" __attribute__((visibility("default"))) IntlFakeControl* IntlFakeControlBlock() {
  return &g_control;
}

// A symbol looked up by name carries no type, so these checks make the build fail if an export and
// the pointer type used to call it drift apart.
static_assert(std::is_same_v<decltype(&CreateObjImpl), CreateUtilObjImplFn>);
static_assert(std::is_same_v<decltype(&IntlFakeControlBlock), IntlFakeControlFn>);
