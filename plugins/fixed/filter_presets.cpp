/*
 * Reads the preset file whole, parses it with pugixml and converts each preset strictly into a
 * local list. The caller's list is replaced only after the last preset has converted, so an
 * exception from any helper leaves it unchanged.
 */
#include "plugins/fixed/filter_presets.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "plugins/fixed/fixed_messages.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

pugi::xml_node Child(pugi::xml_node parent, const char* name, const std::string& path) {
  const pugi::xml_node child = parent.child(name);
  // pugixml returns an empty handle for a missing child, whose text reads as empty. The check
  // keeps a missing element apart from an empty one.
  if (!child) throw std::runtime_error("No such node (" + path + ")");
  return child;
}

template <class T>
T Number(pugi::xml_node preset, const char* name, const char* typeName) {
  const pugi::xml_node node = Child(preset, name, name);
  const std::string_view text = Trimmed(node.child_value());
  T value{};
  // from_chars ignores the locale, so "5.0" reads the same where a comma is the decimal sign. It
  // stops at the first character that does not fit, hence the test of end: "12abc", or "5.0" for
  // an integer, is refused, as is a value out of range.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error(std::string("conversion of data to type \"") + typeName +
                             "\" failed (" + name + ": '" + std::string(node.child_value()) + "')");
  }
  return value;
}

std::size_t LineAt(const std::string& text, std::ptrdiff_t offset) {
  const auto end =
      text.begin() + std::min<std::ptrdiff_t>(std::max<std::ptrdiff_t>(offset, 0),
                                              static_cast<std::ptrdiff_t>(text.size()));
  return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
}

}  // namespace

void LoadFilterPresets(std::vector<FilterPreset>& presets, const std::filesystem::path& file) {
  const std::filesystem::path path = file.empty() ? ExePath(kFilterPresetFile) : file;
  // Binary mode keeps the bytes as stored, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot open file");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error(path.string() + ": cannot read file");

  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  if (!parsed) {
    throw std::runtime_error(path.string() + "(" + std::to_string(LineAt(text, parsed.offset)) +
                             "): " + parsed.description());
  }
  const pugi::xml_node container = Child(Child(document, "QuorinDefaults", "QuorinDefaults"),
                                         "FilterDefaults", "QuorinDefaults.FilterDefaults");
  std::vector<FilterPreset> loaded;
  for (const pugi::xml_node node : container.children()) {
    // Nodes that are not elements, such as text between presets, are no presets and are passed
    // over.
    if (node.type() != pugi::node_element) continue;
    FilterPreset preset;
    // The name is taken untrimmed and may be empty, but its element must exist.
    preset.Name = Child(node, "name", "name").child_value();
    preset.TimeDomain = Number<std::int32_t>(node, "timeDomain", "int");
    preset.BadData = Number<std::int32_t>(node, "badData", "int");
    preset.PreFilter = Number<std::int32_t>(node, "preFilter", "int");
    preset.Damping = Number<double>(node, "damping", "double");
    preset.Sensitivity = Number<std::int32_t>(node, "sensitivity", "int");
    // The element names here and below must keep the file's spelling, or existing files would be
    // refused.
    preset.Hysteresis = Number<std::int32_t>(node, "hysterysis", "int");
    preset.MinHysteresis = Number<std::int32_t>(node, "minHysterysis", "int");
    loaded.push_back(std::move(preset));
  }
  presets = std::move(loaded);
}
