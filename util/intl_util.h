// CIntlUtil, the internationalisation object the utility library offers (object type 101),
// and the process-wide translation state it works on: the current language, its locale
// strings, the language data and the dialog hook that translates dialogs when they are
// first shown.
//
// IIntlUtil's operations map onto the library's own: AttachModule initialises the object
// for a module and a language, IsTranslating tells whether the dialog hook is installed,
// TranslateString and TranslateById translate texts and string-table numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/intl_util.h"
#include "util/intl_language_file.h"

// The hook that translates each dialog of the user-interface thread; made by the
// library's user-interface part, installed by the first program module that attaches.
class IDialogHook {
 public:
  virtual ~IDialogHook() = default;
  // False when it cannot be installed (no application object).
  virtual bool Install() = 0;
  virtual void Remove() = 0;
};
using DialogHookFactory = std::function<std::unique_ptr<IDialogHook>()>;

// Language folders live at <program folder>/Languages/<English name>.
inline constexpr char kLanguagesFolder[] = "Languages/";

class IntlState {
 public:
  // programFolder: where language folders are looked for (empty: the program's folder).
  explicit IntlState(std::filesystem::path programFolder = {});
  ~IntlState();  // removes the hook first
  IntlState(const IntlState&) = delete;
  IntlState& operator=(const IntlState&) = delete;

  // The process's state, kept by the library until it unloads.
  static IntlState& Process();

  void SetHookFactory(DialogHookFactory factory) { hookFactory_ = std::move(factory); }
  bool HookInstalled() const { return hook_ != nullptr; }
  // Installs the hook when none is; true when one is installed afterwards.
  bool EnsureHook();

  // Makes `language` current (nothing when it is already) and loads its folder into fresh
  // language data with `programKey` as the fallback module: S_OK or E_FAIL. A language in
  // no row of the table loads nothing: no translation, E_FAIL.
  HRESULT SelectLanguage(std::uint16_t language, const std::string& programKey);

  // The translation of a text for a module (empty key: the program's), or a shared empty
  // text while no language data exist.
  const std::string& LookupText(const std::string& key, const std::string& text) const;
  const std::string& LookupId(const std::string& key, std::int32_t number) const;
  bool HasLanguageData() const { return languageData_ != nullptr; }

  void FillLanguageInfo(LanguageInfo& info) const;
  std::uint16_t CurrentLanguage() const { return language_; }

 private:
  std::filesystem::path programFolder_;
  DialogHookFactory hookFactory_;
  std::unique_ptr<IDialogHook> hook_;
  std::uint16_t language_ = 0;
  std::int32_t countryCode_ = 0;
  std::string nativeName_;
  std::string abbreviatedName_;
  std::string thousandsSeparator_;
  std::string decimalSeparator_;
  std::unique_ptr<CIntlLanguageFile> languageData_;
};

class CIntlUtil final : public utilobj::BaseT<IIntlUtil> {
 public:
  explicit CIntlUtil(IntlState& state = IntlState::Process()) : state_(state) {}

  HRESULT GetLanguageInfo(LanguageInfo* info) override;
  HRESULT AttachModule(const void* module, std::uint16_t language, std::uint32_t options) override;
  HRESULT IsTranslating(std::int32_t* translating) override;
  HRESULT TranslateString(const char* text, const char** translation) override;
  HRESULT TranslateById(std::int32_t number, const char** translation) override;
  HRESULT GetLanguageTable(LanguageRow* rows, std::uint32_t* count) override;

  // The module whose tables translations use: the last attached module's key.
  const std::string& ModuleKey() const { return moduleKey_; }

 private:
  IntlState& state_;
  std::string moduleKey_;
};

// The library's factory: type 101 is the process's one CIntlUtil, made on the first
// request and never destroyed (later requests add no reference); other types E_INVALIDARG.
HRESULT CreateUtilObjImpl(const GUID* context, std::int32_t type, void** out);
