#include "config/xml_node_paths.h"

#include <vector>

bool IsLeafNode(const pugi::xml_node& node) {
  pugi::xml_node first = node.first_child();
  if (!first) return true;
  return !first.next_sibling() && first.type() != pugi::node_element;
}

pugi::xml_node FindElement(const pugi::xml_node& start, std::string_view path, char delimiter) {
  if (!path.empty() && path.front() == delimiter) path.remove_prefix(1);
  pugi::xml_node node = start;
  while (node && !path.empty()) {
    std::size_t end = path.find(delimiter);
    std::string name(path.substr(0, end));
    node = node.child(name.c_str());
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
  }
  return node;
}

std::string ElementPath(const pugi::xml_node& node, char delimiter) {
  std::vector<const char*> names;
  for (pugi::xml_node n = node; n && n.type() != pugi::node_document; n = n.parent())
    names.push_back(n.name());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    path += delimiter;
    path += *it;
  }
  return path;
}
