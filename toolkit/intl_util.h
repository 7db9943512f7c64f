// The internationalisation object of the utility library QuorinLinkUtil (object type 101
// of its CreateObjImpl), declared once for the library that serves it and the modules that
// use it, and the binding by which a module creates the utility library's objects.
//
// Texts are UTF-8. Slots keep the library's order (after AddRef and Release: the error
// text, the destructor, then the operations below); callers use the names only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/guid.h"
#include "platform/hresult.h"
#include "platform/util_object.h"

// Identifies the utility library: callers pass it as the factory's context.
inline constexpr GUID kQuorinLinkUtilId =
    platform::MakeGuid("{0052E934-1460-4EB7-A1EA-108CE0FC6B19}");
inline constexpr char kQuorinLinkUtilFile[] = "QuorinLinkUtil.so";
inline constexpr std::int32_t kIntlUtilObjectType = 101;

// The utility library's CreateObjImpl takes a context (which type 101 does not read), the
// object type and the address of the interface pointer.
using CreateUtilObjImplFn = HRESULT (*)(const GUID* context, std::int32_t type, void** out);

// The current language; the texts stay valid until the language changes.
struct LanguageInfo {
  std::uint16_t language = 0;
  std::int32_t countryCode = 0;
  const char* nativeName = nullptr;
  const char* abbreviatedName = nullptr;
  const char* thousandsSeparator = nullptr;
  const char* decimalSeparator = nullptr;
};

// One row of the language table: a Windows language id and its English name.
struct LanguageRow {
  std::uint16_t language = 0;
  const char* name = nullptr;
};

// One object per process, made on the first request and never destroyed: holders keep
// the pointer for the whole run and do not release it.
struct IIntlUtil : IUtilObjBase {
  // E_POINTER for a null info; E_FAIL while no program module is attached.
  virtual HRESULT GetLanguageInfo(LanguageInfo* info) = 0;
  // Makes `module` (a module handle: its ELF header, null for the running program) the
  // module whose texts are translated, and loads the language; options are reserved (0).
  virtual HRESULT AttachModule(const void* module, std::uint16_t language,
                               std::uint32_t options) = 0;
  // *translating = 1 while windows are being translated, else 0. E_POINTER for a null out.
  virtual HRESULT IsTranslating(std::int32_t* translating) = 0;
  // *translation = the translation of text (an empty text when there is none): S_OK when
  // it is not empty, S_FALSE when it is. E_INVALIDARG for a null text, E_POINTER for a
  // null out.
  virtual HRESULT TranslateString(const char* text, const char** translation) = 0;
  // The same for string-table number `number`; E_INVALIDARG for a number below 1.
  virtual HRESULT TranslateById(std::int32_t number, const char** translation) = 0;
  // *count (in: capacity of rows, out: rows in the table); copies every row when they
  // fit (S_OK), else E_FAIL. E_POINTER for a null count.
  virtual HRESULT GetLanguageTable(LanguageRow* rows, std::uint32_t* count) = 0;

 protected:
  ~IIntlUtil() override = default;
};

// Creates an object of a utility library: loads `library` (a bare file name is taken from
// the program folder; the library then stays loaded) and calls its CreateObjImpl with
// (context, type, out). When the library cannot be loaded or has no CreateObjImpl, the
// result is HRESULT_FROM_WIN32 of the reason; otherwise the factory's own. *out is null
// on any failure; E_POINTER for a null out.
HRESULT CreateUtilObject(const std::filesystem::path& library, const GUID* context,
                         std::int32_t type, void** out);

// The dynamic property by which a library's dialog names its module (its module key, e.g.
// "quorinhmixmledit") for the dialog translator; a dialog without it is the program's.
inline constexpr char kModuleKeyProperty[] = "quorinModuleKey";
