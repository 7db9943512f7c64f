// Prints a parsed XML tree in the layout of the program's configuration files: one node a
// line, one tab per nesting level, an element whose only child is a text on one line,
// attributes in their order, no declaration or byte-order mark of its own.
#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

// Appends every child of `document` (and their children) to `out`, each line ended by
// `newline`. Texts and attribute values are written as held, except the characters that
// would end them early ('&' and '<', and '"' in attribute values), which become entities
// so that the file reads back as it was written.
void PrintXmlTree(const pugi::xml_node& document, std::string& out, std::string_view newline);
