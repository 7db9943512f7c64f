// The language data: one language folder of .po files, one file per module, held as a
// pair of translation tables per module, and the lookups the internationalisation object
// and the dialog translator ask. A module without a file of its own is answered from the
// program module's tables.
//
// Module key: a file or module name lowered to lower case (ASCII letters only) and cut
// before a dot (which dot is said where a key is made).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/hresult.h"

// The module key of a file name: its last component, cut before its first dot (.po files)
// or its last dot (modules), lowered.
enum class KeyCut { kFirstDot, kLastDot };
std::string ModuleKeyOf(std::string_view fileName, KeyCut cut);

// Resolves \n and \t of a text as written in a language file; every other backslash and the
// character after it are kept as written.
std::string Unescape(std::string_view text);

class CIntlLanguageFile {
 public:
  struct ModuleLangData {
    std::unordered_map<std::string, std::string> texts;  // source -> translation, unescaped
    std::unordered_map<std::int32_t, std::pair<std::string, std::string>> ids;  // as written
  };

  // defaultKey: the program module's key (may be empty). programFolder: the folder that
  // language paths are relative to (empty: ProgramFolder()).
  explicit CIntlLanguageFile(std::string defaultKey, std::filesystem::path programFolder = {});
  virtual ~CIntlLanguageFile() = default;

  // Loads the language folder at `path` (relative to the program folder). S_OK or E_FAIL.
  virtual HRESULT Load(const std::string& path) = 0;

  // Which side of a catalogue entry a lookup answers.
  enum class LookupSide : bool { kTranslation, kSource };
  // The translation of a text (or, with kSource, the source text) for a module, else a
  // shared empty text. Valid until this object is destroyed.
  const std::string& LookupText(std::string_view key, const std::string& text,
                                LookupSide side) const;
  const std::string& LookupId(std::string_view key, std::int32_t number, LookupSide side) const;

  // The module's tables, else the program module's, else null.
  const ModuleLangData* FindModuleData(std::string_view key) const;

  // The folder of the running program.
  static std::filesystem::path ProgramFolder();

  const std::string& DefaultKey() const { return defaultKey_; }
  std::size_t ModuleCount() const { return modules_.size(); }

 protected:
  std::string lastPath_;
  std::string defaultKey_;
  std::filesystem::path programFolder_;
  std::unordered_map<std::string, std::shared_ptr<const ModuleLangData>> modules_;
};

// Language folders of .po files (see po_file.h). Files that cannot be read or parsed are
// skipped; the first file of a module key (in name order) wins.
class CIntlLanguageFilePo : public CIntlLanguageFile {
 public:
  using CIntlLanguageFile::CIntlLanguageFile;
  HRESULT Load(const std::string& path) override;

 private:
  bool LoadFile(const std::filesystem::path& file);
};
