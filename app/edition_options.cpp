#include "app/edition_options.h"

#include <vector>

#include "app/shell_text_ids.h"
#include "platform/text.h"
#include "toolkit/string_lookup.h"

namespace {

// The non-empty pieces of the text between separators.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    const std::string_view part = text.substr(0, end);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

}  // namespace

EditionOptions ParseEditionOptions(std::string_view text) {
  EditionOptions options;
  options.text = std::string(text);
  for (const std::string_view item : SplitNonEmpty(text, ';')) {
    const std::vector<std::string_view> parts = SplitNonEmpty(item, '=');
    if (parts.size() != 2) continue;
    // A value that is no integer is ignored rather than ending the program: the text may
    // come from an edition's resource file.
    const auto value = platform::ParseNumber<std::int32_t>(parts[1]);
    if (!value) continue;
    if (parts[0] == "KAVIX")
      options.kavix = *value;
    else if (parts[0] == "NEV")
      options.altRunDataLayout = *value;
  }
  return options;
}

const EditionOptions& GetEditionOptions() {
  static const EditionOptions options = ParseEditionOptions(LoadText(kTextEditionOptions));
  return options;
}
