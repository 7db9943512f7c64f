// The reader of one language file of the gettext ".po" kind: the subset the program's
// language folders use, plus a resource-id line "#. {IDS_NAME = 120}" that ties an entry
// to a numbered string resource. It knows nothing of modules or lookups (see
// intl_language_file.h).
//
// Texts are UTF-8 and kept exactly as written between the quotes, spaces at the ends of a
// piece included: escapes are not resolved here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct PoEntry {
  std::string name;     // resource name of a resource-id line; empty without one
  std::int32_t id = 0;  // resource number of that line; 0 without one
  std::string msgid;    // the source text as written (pieces joined, escapes kept)
  std::string msgstr;
  std::vector<std::string> comments;  // comment lines other than flag lines
  std::int32_t fuzzy = 0;             // 1 when a flag line holds "fuzzy"
};

// Reads a language file. On success the entries replace the content of *entries (null:
// parse and drop). Throws StreamingException, leaving *entries untouched:
//   "Unable to open input file (<name>)"
//   "Unable to translate file (<name>) - parsing error\n<the unparsed rest>"
//   "Unable to translate file (<name>) - invalid UTF-8 at byte <offset>"
// An empty file, or one of white space only, has no entries and is no error. CR LF line
// ends read as LF; a leading byte-order mark is skipped.
void ReadPoFile(const std::filesystem::path& name, std::vector<PoEntry>* entries);

// The same over a file's bytes already in memory; `name` only names it in messages.
std::vector<PoEntry> ParsePoText(std::string_view bytes, std::string_view name);
