// What the direct configuration editor shows of the host's configuration XML: the tree of
// group elements (the elements that are not leaves, less those marked NoXmlEdit) with the
// path of each, the value rows of a group's leaf elements, and the rows of the read-only
// linearization view. No user interface here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

// A host text that does not parse.
class XmlEditError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
inline constexpr char kInvalidXmlFileText[] = "Invalid XML file";

class CXmlEditDocument {
 public:
  struct TreeItem {
    std::string name;
    std::size_t dataWord = 0;  // the index of its path
    std::vector<TreeItem> children;
  };
  struct Row {
    std::string name;
    std::string value;  // whole, however long
    std::string help;   // the "help" attribute; empty without one
  };

  // The data word of the linearization item: the number of paths plus this.
  static constexpr std::size_t kLinearizationOffset = 11;

  // Parses the host's text, replacing the document, and rebuilds the tree and the paths.
  // Throws XmlEditError("Invalid XML file") when it does not parse (nothing changes then).
  void Load(const char* text);

  const std::vector<TreeItem>& Tree() const { return tree_; }
  const std::vector<std::string>& ElementPaths() const { return paths_; }
  std::size_t LinearizationDataWord() const { return paths_.size() + kLinearizationOffset; }

  // The element of a path index; an empty node for an index past the paths.
  pugi::xml_node Element(std::size_t index) const;

  // The rows of an element's leaf children in document order; none for an empty node.
  static std::vector<Row> LeafRows(const pugi::xml_node& element);

  // Writes new values into the element's leaf children, row r to the r-th leaf: a row
  // without a value (not changed) is left as it is; a leaf with no child gets a text
  // node. False when the element has a leaf beyond the last row (its row is missing).
  static bool WriteBack(pugi::xml_node element,
                        const std::vector<std::optional<std::string>>& values);

  // The whole document as text, one tab per level.
  std::string Serialise() const;

 private:
  void AddElements(const pugi::xml_node& node, std::vector<TreeItem>& items);

  pugi::xml_document document_;
  std::vector<TreeItem> tree_;
  std::vector<std::string> paths_;
};

// A group element whose NoXmlEdit attribute (name in any case) reads as a non-zero decimal
// number: left out of the tree with everything below it.
bool IsHiddenFromEditor(const pugi::xml_node& element);

// The rows of the linearization table (section 11, at least 84 bytes): "Units",
// "UnitCoef", "TravelTime", then "Point #n" for each point that lies inside the section.
std::vector<CXmlEditDocument::Row> LinearizationRows(std::span<const std::uint8_t> section);
