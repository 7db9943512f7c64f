#include "util/intl_util.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/loaded_module.h"
#include "util/language_table.h"

namespace {

const std::string kNoText;

}  // namespace

IntlState::IntlState(std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder)) {}

IntlState::~IntlState() {
  if (hook_) hook_->Remove();
  hook_.reset();
  languageData_.reset();
}

IntlState& IntlState::Process() {
  static IntlState state;
  return state;
}

bool IntlState::EnsureHook() {
  if (hook_) return true;
  if (!hookFactory_) return false;
  std::unique_ptr<IDialogHook> hook = hookFactory_();
  if (hook && hook->Install()) hook_ = std::move(hook);
  return hook_ != nullptr;
}

HRESULT IntlState::SelectLanguage(std::uint16_t language, const std::string& programKey) {
  if (language == language_) return S_OK;
  language_ = language;  // current even when its folder fails to load
  if (auto strings = QueryLocaleStrings(language)) {
    countryCode_ = strings->countryCode;
    if (!strings->nativeName.empty()) nativeName_ = strings->nativeName;
    if (!strings->abbreviatedName.empty()) abbreviatedName_ = strings->abbreviatedName;
    if (!strings->thousandsSeparator.empty()) thousandsSeparator_ = strings->thousandsSeparator;
    if (!strings->decimalSeparator.empty()) decimalSeparator_ = strings->decimalSeparator;
  }
  languageData_ = std::make_unique<CIntlLanguageFilePo>(programKey, programFolder_);
  const char* name = LanguageName(language);
  if (!name) return E_FAIL;  // an unknown language has no folder: texts stay as they are
  return languageData_->Load(std::string(kLanguagesFolder) + name);
}

const std::string& IntlState::LookupText(const std::string& key, const std::string& text) const {
  return languageData_
             ? languageData_->LookupText(key, text, CIntlLanguageFile::LookupSide::kTranslation)
             : kNoText;
}

const std::string& IntlState::LookupId(const std::string& key, std::int32_t number) const {
  return languageData_
             ? languageData_->LookupId(key, number, CIntlLanguageFile::LookupSide::kTranslation)
             : kNoText;
}

void IntlState::FillLanguageInfo(LanguageInfo& info) const {
  info.language = language_;
  info.countryCode = countryCode_;
  info.nativeName = nativeName_.c_str();
  info.abbreviatedName = abbreviatedName_.c_str();
  info.thousandsSeparator = thousandsSeparator_.c_str();
  info.decimalSeparator = decimalSeparator_.c_str();
}

HRESULT CIntlUtil::GetLanguageInfo(LanguageInfo* info) {
  if (!info) return E_POINTER;
  if (!state_.HookInstalled()) return E_FAIL;
  state_.FillLanguageInfo(*info);
  return S_OK;
}

HRESULT CIntlUtil::AttachModule(const void* module, std::uint16_t language,
                                std::uint32_t /*options*/) {
  // A module handle the process does not have gives no name, hence a library's empty key.
  std::optional<platform::LoadedModule> loaded =
      module ? platform::LoadedModuleAt(module) : std::optional(platform::ProgramModule());
  moduleKey_ =
      loaded ? ModuleKeyOf(loaded->path.filename().string(), KeyCut::kLastDot) : std::string();
  // Only the program translates dialogs and loads languages; a library only names itself.
  if (!loaded || !loaded->isProgram) return S_OK;
  state_.EnsureHook();
  return state_.SelectLanguage(language, moduleKey_);
}

HRESULT CIntlUtil::IsTranslating(std::int32_t* translating) {
  if (!translating) return E_POINTER;
  *translating = state_.HookInstalled() ? 1 : 0;
  return S_OK;
}

HRESULT CIntlUtil::TranslateString(const char* text, const char** translation) {
  if (!text) return E_INVALIDARG;
  if (!translation) return E_POINTER;
  const std::string& found = state_.LookupText(moduleKey_, text);
  *translation = found.c_str();
  return found.empty() ? S_FALSE : S_OK;
}

HRESULT CIntlUtil::TranslateById(std::int32_t number, const char** translation) {
  if (number <= 0) return E_INVALIDARG;
  if (!translation) return E_POINTER;
  const std::string& found = state_.LookupId(moduleKey_, number);
  *translation = found.c_str();
  return found.empty() ? S_FALSE : S_OK;
}

HRESULT CIntlUtil::GetLanguageTable(LanguageRow* rows, std::uint32_t* count) {
  if (!count) return E_POINTER;
  const auto& table = LanguageTable();
  const std::uint32_t capacity = *count;
  *count = static_cast<std::uint32_t>(table.size());
  if (!rows || capacity < table.size()) return E_FAIL;
  std::copy(table.begin(), table.end(), rows);
  return S_OK;
}

HRESULT CreateUtilObjImpl(const GUID* /*context*/, std::int32_t type, void** out) {
  if (!out) return E_POINTER;
  std::srand(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count()));
  *out = nullptr;
  if (type != kIntlUtilObjectType) return E_INVALIDARG;
  static CIntlUtil* const intl = new (std::nothrow) CIntlUtil();  // never destroyed
  if (!intl) return E_OUTOFMEMORY;
  *out = static_cast<IIntlUtil*>(intl);
  return S_OK;
}
