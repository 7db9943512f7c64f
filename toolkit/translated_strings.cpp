#include "toolkit/translated_strings.h"

#include <cstdint>
#include <utility>

#include "platform/loaded_module.h"
#include "toolkit/printf_arguments.h"
#include "toolkit/string_lookup.h"

namespace {

constexpr char kEmptyText[] = "";

std::string FileOfModule(const void* module) {
  if (!module) return platform::ProgramModule().path.string();
  if (auto loaded = platform::LoadedModuleAt(module)) return loaded->path.string();
  return {};
}

}  // namespace

TranslatedStrings::TranslatedStrings(std::filesystem::path library)
    : library_(std::move(library)) {}

TranslatedStrings& TranslatedStrings::Process() {
  // Never destroyed: texts handed out stay valid while other objects are torn down at exit.
  static TranslatedStrings& process = *new TranslatedStrings();
  return process;
}

bool TranslatedStrings::Bind(const void* module, std::uint16_t language, std::uint32_t options) {
  std::lock_guard lock(mutex_);
  if (translator_) return true;
  void* object = nullptr;
  if (FAILED(CreateUtilObject(library_, &kQuorinLinkUtilId, kIntlUtilObjectType, &object)) ||
      !object)
    return false;
  translator_ = static_cast<IIntlUtil*>(object);
  translator_->AttachModule(module, language, options);  // its result changes nothing here
  moduleFile_ = FileOfModule(module);
  return true;
}

TranslatedStrings::TranslatorState TranslatedStrings::State() {
  std::lock_guard lock(mutex_);
  if (translator_ && state_ == kNotAsked) {
    std::int32_t translating = 0;
    translator_->IsTranslating(&translating);
    state_ = translating ? kTranslating : kNotTranslating;
  }
  return state_;
}

const char* TranslatedStrings::Get(std::uint32_t number) {
  const char* original = kEmptyText;
  {
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(number); it != cache_.end()) original = it->second.c_str();
  }
  if (original == kEmptyText) {
    // Loaded outside the lock: a text lookup may itself ask for texts.
    std::string text = LoadText(number);
    if (!text.empty()) {
      std::lock_guard lock(mutex_);
      original = cache_.emplace(number, std::move(text)).first->second.c_str();
    }
  }

  if (State() == kTranslating && number >= 1 && number <= INT32_MAX) {
    const char* translation = nullptr;
    translator_->TranslateById(static_cast<std::int32_t>(number), &translation);
    if (const char* usable = Usable(translation, original)) return usable;
  }
  return original;
}

const char* TranslatedStrings::Translate(const char* text) {
  if (!text || State() != kTranslating) return text;
  const char* translation = nullptr;
  translator_->TranslateString(text, &translation);
  if (const char* usable = Usable(translation, text)) return usable;
  return text;
}

std::string TranslatedStrings::ModuleFile() const {
  std::lock_guard lock(mutex_);
  return moduleFile_;
}

const char* TranslatedStrings::Usable(const char* translation, const char* original) {
  if (!translation || !*translation) return nullptr;
  // A language file must not change what a formatted text reads from its arguments.
  if (PrintfArguments(translation) != PrintfArguments(original)) return nullptr;
  return translation;
}

const char* GetTranslatedString(std::uint32_t number) {
  return TranslatedStrings::Process().Get(number);
}

const char* TranslateText(const char* text) { return TranslatedStrings::Process().Translate(text); }

bool BindTranslator(const void* module, std::uint16_t language, std::uint32_t options) {
  return TranslatedStrings::Process().Bind(module, language, options);
}

std::uint32_t GetTranslatorState() { return TranslatedStrings::Process().State(); }
