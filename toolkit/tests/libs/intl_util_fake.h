// A stand-in for the utility library's internationalisation object, loaded by the
// translated-string tests, and the exports by which a test steers and watches it.
#pragma once

#include <cstdint>

#include "toolkit/intl_util.h"

// What the fake has seen and how it answers; one per process, like the real object.
struct IntlFakeControl {
  // Steering
  HRESULT factoryResult = S_OK;  // a failure makes CreateObjImpl hand out nothing
  std::int32_t translating = 1;  // what IsTranslating reports
  // Watching
  GUID lastContext = GUID_NULL;  // GUID_NULL also for a null context
  std::int32_t lastType = 0;
  int attachCalls = 0;
  const void* attachedModule = nullptr;
  std::uint16_t attachedLanguage = 0;
  std::uint32_t attachedOptions = 0;
  int translateCalls = 0;  // TranslateString and TranslateById together
};

// The fake's control block, exported as "IntlFakeControlBlock".
using IntlFakeControlFn = IntlFakeControl* (*)();
inline constexpr char kIntlFakeControlName[] = "IntlFakeControlBlock";

// Translations the fake knows; everything else translates to an empty text.
inline constexpr std::int32_t kFakeTranslatedId = 18143;  // "OK"
inline constexpr char kFakeTranslationOfId[] = "Einverstanden";
inline constexpr std::int32_t kFakeBadFormatId = 18288;  // 'COM%d' -> "%s"
inline constexpr char kFakeBadFormatTranslation[] = "Port %s kann nicht geöffnet werden";
inline constexpr char kFakeTranslatedText[] = "&File";
inline constexpr char kFakeTranslationOfText[] = "&Datei";
