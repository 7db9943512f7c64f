// The XML routines the configuration files and the direct editor share: which elements
// hold a value, and finding an element by a delimited path of names.
#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

// A leaf holds a value: an element with no child node, or with exactly one child that is
// not an element (its text).
bool IsLeafNode(const pugi::xml_node& node);

// The element at `path` below `start`: one leading delimiter is skipped, then each name
// leads to the first child element of that name. An empty node when a step is missing.
pugi::xml_node FindElement(const pugi::xml_node& start, std::string_view path,
                           char delimiter = ':');

// The path of an element as FindElement reads it from the document: each ancestor's name
// and its own, each preceded by the delimiter; the document node adds nothing.
std::string ElementPath(const pugi::xml_node& node, char delimiter = ':');
