/*
 * Turns a pugixml tree into indented text by walking it depth first. Each node's line starts with
 * its tabs and ends with the newline, and an element calls back into the same routine for its
 * children, one level deeper. All output is appended to one shared string, so the order of the
 * calls is the order of the text.
 */
#include "config/xml_tree_printer.h"

namespace {

// Where escaped text goes: an attribute value also escapes its quote.
enum class XmlTextPlace { kContent, kAttribute };

void AppendEscaped(std::string& out, std::string_view text, XmlTextPlace place) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"':
        if (place == XmlTextPlace::kAttribute) {
          out += "&quot;";
          break;
        }
        // In content a quote ends nothing, so it is copied as it stands: a"b stays a"b, but
        // becomes a&quot;b in an attribute.
        [[fallthrough]];
      default: out += c;
    }
  }
}

void AppendAttributes(std::string& out, const pugi::xml_node& node) {
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    out += ' ';
    out += attribute.name();
    out += "=\"";
    AppendEscaped(out, attribute.value(), XmlTextPlace::kAttribute);
    out += '"';
  }
}

bool IsText(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

void AppendText(std::string& out, const pugi::xml_node& node) {
  if (node.type() == pugi::node_cdata) {
    // Entities are not expanded inside CDATA, so escaping here would change the text when it is
    // read back.
    out += "<![CDATA[";
    out += node.value();
    out += "]]>";
  } else {
    AppendEscaped(out, node.value(), XmlTextPlace::kContent);
  }
}

void PrintNode(const pugi::xml_node& node, int level, std::string& out, std::string_view newline) {
  out.append(static_cast<std::size_t>(level), '\t');
  switch (node.type()) {
    case pugi::node_element: {
      out += '<';
      out += node.name();
      AppendAttributes(out, node);
      const pugi::xml_node first = node.first_child();
      if (!first) {
        out += "/>";
      } else if (IsText(first) && !first.next_sibling()) {
        // No line break or tabs here: they would become part of the text's value.
        out += '>';
        AppendText(out, first);
        out += "</";
        out += node.name();
        out += '>';
      } else {
        out += '>';
        out += newline;
        for (const pugi::xml_node& child : node.children())
          PrintNode(child, level + 1, out, newline);
        // The last child has already ended its line, so the closing tag needs its own tabs.
        out.append(static_cast<std::size_t>(level), '\t');
        out += "</";
        out += node.name();
        out += '>';
      }
      break;
    }
    case pugi::node_pcdata:
    case pugi::node_cdata: AppendText(out, node); break;
    case pugi::node_comment:
      out += "<!--";
      out += node.value();
      out += "-->";
      break;
    case pugi::node_declaration:
      out += "<?";
      out += node.name();
      AppendAttributes(out, node);
      out += "?>";
      break;
    case pugi::node_pi:
      out += "<?";
      out += node.name();
      // pugixml gives an empty string, not null, for a missing value, so the first character can
      // be tested directly.
      if (*node.value() != '\0') {
        out += ' ';
        out += node.value();
      }
      out += "?>";
      break;
    case pugi::node_doctype:
      out += "<!DOCTYPE ";
      out += node.value();
      out += '>';
      break;
    default: break;
  }
  out += newline;
}

}  // namespace

void PrintXmlTree(const pugi::xml_node& document, std::string& out, std::string_view newline) {
  for (const pugi::xml_node& node : document.children()) PrintNode(node, 0, out, newline);
}
