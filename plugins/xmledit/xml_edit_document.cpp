/*
 * Parses the host's XML into a private document and builds a tree of its group elements, each tied
 * by an index to a stored path. A caller turns an index back into an element, lists its leaf
 * children as rows and later writes changed values back by row position, so listing and writing
 * must pick the same leaves in the same order. Serialising then gives the text for the host. The
 * linearization rows are decoded from raw section bytes and do not touch the document.
 */
#include "plugins/xmledit/xml_edit_document.h"

#include <charconv>
#include <cstring>

#include "comm/instrument_files.h"
#include "config/xml_node_paths.h"
#include "config/xml_tree_printer.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kUnitNameBytes = linear_table::kUnitNameBytes;
constexpr std::size_t kPointCountOffset = linear_table::kPointCount;
constexpr std::size_t kTravelTimeOffset = linear_table::kTravelTime;
constexpr std::size_t kUnitCoefficientOffset = linear_table::kUnitFactor;
constexpr std::size_t kPointsOffset = linear_table::kPoints;
constexpr std::size_t kPointBytes = linear_table::kPointBytes;

// Folds ASCII letters only, whatever the locale. The loop ends at the shorter text, and the last
// comparison then rejects a mere prefix: help does not equal helptext.
bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

pugi::xml_attribute AttributeNoCase(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_attribute a : node.attributes())
    if (EqualNoCase(a.name(), name)) return a;
  return {};
}

// The decimal number a text starts with; 0 when it starts with no digit.
long LeadingNumber(const char* text) {
  long value = 0;
  // from_chars leaves value at 0 on failure, which includes a number too large for long. It skips
  // no leading blanks: 12x gives 12, while a blank before the 1 gives 0.
  std::from_chars(text, text + std::strlen(text), value);
  return value;
}

// Assembles the bytes in little-endian order, so neither alignment nor the machine's byte order
// matters: 00 00 80 3F gives 1.0. The caller must make sure that four bytes exist at offset.
float FloatAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t bits = static_cast<std::uint32_t>(bytes[offset]) |
                       (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
                       (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
                       (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

bool IsHiddenFromEditor(const pugi::xml_node& element) {
  pugi::xml_attribute mark = AttributeNoCase(element, "NoXmlEdit");
  return mark && LeadingNumber(mark.value()) != 0;
}

void CXmlEditDocument::Load(const char* text) {
  // Parsed into a local document first, so a text that fails leaves the current document, tree and
  // paths as they were.
  pugi::xml_document parsed;
  // Comments are kept: an element holding a text and a comment is a group, not a value.
  if (!text || !parsed.load_string(text, pugi::parse_default | pugi::parse_comments))
    throw XmlEditError(kInvalidXmlFileText);
  document_.reset(parsed);
  tree_.clear();
  paths_.clear();
  pugi::xml_node start =
      document_.first_child() ? document_.first_child() : pugi::xml_node(document_);
  AddElements(start, tree_);
}

void CXmlEditDocument::AddElements(const pugi::xml_node& node, std::vector<TreeItem>& items) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element || IsLeafNode(child) || IsHiddenFromEditor(child))
      continue;
    // The index is taken before the path is added, and the path before the children are visited,
    // so numbers follow document order: a group, its subgroup and the next group get 0, 1 and 2.
    TreeItem item{child.name(), paths_.size(), {}};
    paths_.push_back(ElementPath(child));
    AddElements(child, item.children);
    items.push_back(std::move(item));
  }
}

pugi::xml_node CXmlEditDocument::Element(std::size_t index) const {
  // The linearization item's data word is at least 11 past the last path, so it gives an empty
  // node here too.
  if (index >= paths_.size()) return {};
  return FindElement(document_, paths_[index]);
}

std::vector<CXmlEditDocument::Row> CXmlEditDocument::LeafRows(const pugi::xml_node& element) {
  std::vector<Row> rows;
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element || !IsLeafNode(child)) continue;
    // The value is that of the first child; an element without children has an empty one.
    Row row{child.name(), child.first_child().value(), {}};
    if (pugi::xml_attribute help = AttributeNoCase(child, "help")) row.help = help.value();
    rows.push_back(std::move(row));
  }
  return rows;
}

bool CXmlEditDocument::WriteBack(pugi::xml_node element,
                                 const std::vector<std::optional<std::string>>& values) {
  if (!element) return true;
  std::size_t r = 0;
  for (pugi::xml_node child : element.children()) {
    // Must match the test in LeafRows, since r counts leaves only: with leaf a, a group and leaf
    // b, values[1] belongs to b.
    if (child.type() != pugi::node_element || !IsLeafNode(child)) continue;
    // Leaves before this one have already been written by then.
    if (r >= values.size()) return false;  // a leaf without its row
    if (const auto& value = values[r++]) {
      pugi::xml_node text = child.first_child();
      if (!text) text = child.append_child(pugi::node_pcdata);
      text.set_value(value->c_str());
    }
  }
  return true;
}

std::string CXmlEditDocument::Serialise() const {
  std::string text;
  PrintXmlTree(document_, text, "\n");
  return text;
}

std::vector<CXmlEditDocument::Row> LinearizationRows(std::span<const std::uint8_t> section) {
  std::vector<CXmlEditDocument::Row> rows;
  // Guarantees the fixed fields and one point, so the reads up to the loop need no further checks.
  if (section.size() < kPointsOffset + kPointBytes) return rows;
  const auto* name = reinterpret_cast<const char*>(section.data());
  rows.push_back(
      {"Units", platform::Cp1252ToUtf8(std::string_view(name, strnlen(name, kUnitNameBytes))), {}});
  rows.push_back(
      {"UnitCoef", platform::FormatGeneral(FloatAt(section, kUnitCoefficientOffset)), {}});
  rows.push_back({"TravelTime", platform::FormatFixed(FloatAt(section, kTravelTimeOffset), 4), {}});
  // Stored low byte first. The count comes from the section and may exceed what it holds: in 92
  // bytes with points from 76, a third point would end at 100, so the loop stops after two.
  const std::size_t count = section[kPointCountOffset] | (section[kPointCountOffset + 1] << 8);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = kPointsOffset + i * kPointBytes;
    if (offset + kPointBytes > section.size()) break;  // beyond the section: not shown
    rows.push_back(
        {"Point #" + std::to_string(i + 1),
         platform::FormatFixed(FloatAt(section, offset + linear_table::kPointDeltaT), 4) + ", " +
             platform::FormatFixed(FloatAt(section, offset + linear_table::kPointFlowRate), 4),
         {}});
  }
  return rows;
}
