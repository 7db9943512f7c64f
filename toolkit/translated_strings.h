// Texts of the string table as the operator sees them: the translator's text when the
// utility library's internationalisation object is bound and translating, else the
// program's own text (the edition's where it has one, see toolkit/string_lookup.h).
//
// Start-up binds no translator, so the program's texts are served as they are. Texts are
// UTF-8; a pointer handed out for a string-table text stays valid for the life of the
// TranslatedStrings object (the process-wide one lives until exit), and a pointer that
// came from the translator as long as the translator keeps that translation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "toolkit/intl_util.h"

class TranslatedStrings {
 public:
  enum TranslatorState : std::uint32_t {
    kNotAsked = 0,  // no translator, or not yet asked whether it translates
    kTranslating = 1,
    kNotTranslating = 2,  // a translator is bound but does not translate
  };

  // library: the utility library that offers the translator (a bare file name is taken
  // from the program folder).
  explicit TranslatedStrings(std::filesystem::path library = kQuorinLinkUtilFile);
  TranslatedStrings(const TranslatedStrings&) = delete;
  TranslatedStrings& operator=(const TranslatedStrings&) = delete;

  // The one the program uses.
  static TranslatedStrings& Process();

  // Binds the translator and attaches `module` (null: the running program) with the
  // language and options; true at once when one is bound already, false when the library
  // or its object is not available (nothing changes then).
  bool Bind(const void* module, std::uint16_t language, std::uint32_t options);

  // Asks a bound translator once whether it translates.
  TranslatorState State();

  // The text of a string-table number, never null: the translation when translating and
  // the translator has a usable one, else the string table's text (loaded once; a number
  // without text gives an empty text and is looked up again next time).
  const char* Get(std::uint32_t number);

  // The translation of a literal text when translating and the translator has a usable
  // one, else `text` itself.
  const char* Translate(const char* text);

  // The file of the module handed to the translator; empty while none is bound.
  std::string ModuleFile() const;

 private:
  // The translator's answer when it may stand in for `original`: not empty, and reading
  // the same printf arguments (callers format these texts).
  static const char* Usable(const char* translation, const char* original);

  const std::filesystem::path library_;
  mutable std::mutex mutex_;
  IIntlUtil* translator_ = nullptr;  // never released: the library keeps it for the process
  TranslatorState state_ = kNotAsked;
  std::string moduleFile_;
  // Texts are stored once and never changed, so their pointers stay valid.
  std::map<std::uint32_t, std::string> cache_;
};

// The program-wide operations, on TranslatedStrings::Process().
const char* GetTranslatedString(std::uint32_t number);
const char* TranslateText(const char* text);
bool BindTranslator(const void* module, std::uint16_t language, std::uint32_t options);
std::uint32_t GetTranslatorState();
