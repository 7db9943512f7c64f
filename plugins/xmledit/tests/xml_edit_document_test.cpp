/*
 * Checks the XML document model behind the editor dialog and the row builder for the linearization
 * section. The tests load small literal documents, then compare the tree, the editable rows and
 * the serialised text with exact expectations, including rejected input and sections cut short.
 */
#include "plugins/xmledit/xml_edit_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Flattens the tree parent first, joining levels with a slash, so group B inside A comes out as
// "A/B" right after "A".
std::vector<std::string> Names(const std::vector<CXmlEditDocument::TreeItem>& items,
                               const std::string& prefix = "") {
  std::vector<std::string> names;
  for (const auto& item : items) {
    names.push_back(prefix + item.name);
    for (const std::string& inner : Names(item.children, prefix + item.name + "/"))
      names.push_back(inner);
  }
  return names;
}

// The attribute name matches in any letter case, and a nonzero number hides the group with its
// whole subtree: 1 and 12 hide, 0 and "x1" do not. Elements that are empty or hold just text are
// no groups, but Mixed, with a comment beside its text, is one.
TEST(XmlEditDocumentTest, TheTreeHoldsTheGroupsThatAreNotHidden) {
  CXmlEditDocument document;
  document.Load(
      "<Root>"
      "<A><x>1</x><B><y help='why'>2</y></B></A>"
      "<Hidden1 NoXmlEdit='1'><C><z/></C></Hidden1>"
      "<Hidden12 noxmledit='12'><z/></Hidden12>"
      "<Zero NOXMLEDIT='0'><z/></Zero>"
      "<Letters NoXmlEdit='x1'><z/></Letters>"
      "<Leaf>text</Leaf><EmptyLeaf/>"
      "<Mixed>text<!--note--></Mixed>"
      "</Root>");
  EXPECT_EQ(Names(document.Tree()),
            (std::vector<std::string>{"A", "A/B", "Zero", "Letters", "Mixed"}));
  EXPECT_EQ(document.ElementPaths(), (std::vector<std::string>{":Root:A", ":Root:A:B", ":Root:Zero",
                                                               ":Root:Letters", ":Root:Mixed"}));
  // A group's data word is its index in ElementPaths: A is 0 and A/B is 1.
  EXPECT_EQ(document.Tree()[0].children[0].dataWord, 1u);
  // The word lies past the element indices (0 to 4 here): five paths plus 11 make 16, and with no
  // groups it is 11.
  EXPECT_EQ(document.LinearizationDataWord(), 5u + 11u);

  auto rows = CXmlEditDocument::LeafRows(document.Element(1));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "y");
  EXPECT_EQ(rows[0].value, "2");
  EXPECT_EQ(rows[0].help, "why");
  EXPECT_EQ(CXmlEditDocument::LeafRows(document.Element(0)).size(), 1u);  // x; B is a group
  EXPECT_TRUE(
      CXmlEditDocument::LeafRows(document.Element(4)).empty());  // text and comment: no rows
  EXPECT_FALSE(document.Element(5));

  CXmlEditDocument empty;
  empty.Load("<Root><Leaf>1</Leaf></Root>");
  EXPECT_TRUE(empty.Tree().empty());
  EXPECT_EQ(empty.LinearizationDataWord(), 11u);
}

// Values match LeafRows by position. Group has an element inside and gives no row, so the rows are
// a, long and empty, and nullopt leaves `long` alone.
TEST(XmlEditDocumentTest, WritingBackChangesOnlyTheRowsGiven) {
  CXmlEditDocument document;
  const std::string longValue(300, 'v');
  document.Load(
      ("<Root><G><a>1</a><Group><b/></Group><long>" + longValue + "</long><empty/></G></Root>")
          .c_str());
  pugi::xml_node group = document.Element(0);
  ASSERT_TRUE(group);
  ASSERT_EQ(CXmlEditDocument::LeafRows(group)[1].value, longValue);  // whole, however long

  EXPECT_TRUE(
      CXmlEditDocument::WriteBack(group, {std::string("2"), std::nullopt, std::string("new")}));
  EXPECT_STREQ(group.child("a").text().get(), "2");
  EXPECT_EQ(group.child("long").text().get(), longValue);
  EXPECT_STREQ(group.child("empty").text().get(), "new");            // a new text node
  EXPECT_FALSE(CXmlEditDocument::WriteBack(group, {std::nullopt}));  // rows missing
  // A null element with no values counts as done, not as a failure.
  EXPECT_TRUE(CXmlEditDocument::WriteBack(pugi::xml_node(), {}));
  EXPECT_EQ(document.Serialise(),
            "<Root>\n\t<G>\n\t\t<a>2</a>\n\t\t<Group>\n\t\t\t<b/>\n\t\t</Group>\n\t\t<long>" +
                longValue + "</long>\n\t\t<empty>new</empty>\n\t</G>\n</Root>\n");
}

TEST(XmlEditDocumentTest, ATextThatDoesNotParse) {
  CXmlEditDocument document;
  document.Load("<Root><G><a>1</a></G></Root>");
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // deduce.
  for (const char* text : {"<Root><G>", "", "not xml <", static_cast<const char*>(nullptr)}) {
    try {
      document.Load(text);
      ADD_FAILURE() << "parsed: " << (text ? text : "null");
    } catch (const XmlEditError& e) {
      EXPECT_STREQ(e.what(), "Invalid XML file");
    }
  }
  EXPECT_EQ(document.ElementPaths().size(), 1u);  // the document before stays
}

// Layout used: unit text in bytes 0 to 63, point count from 64, travel time at 68, unit
// coefficient at 72, then 8 bytes a point from 76. In 84 bytes (84 - 76) / 8 = 1 point fits.
TEST(XmlEditDocumentTest, LinearizationRows) {
  std::vector<std::uint8_t> section(84, 0);
  std::memcpy(section.data(), "ml/min", 6);
  section[64] = 5;  // five points claimed, one lies inside
  auto put = [&](std::size_t offset, float value) { std::memcpy(&section[offset], &value, 4); };
  put(68, 12.5f);
  put(72, 0.001f);
  put(76, -1.25f);
  put(80, 300.0f);
  auto rows = LinearizationRows(section);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "Units");
  EXPECT_EQ(rows[0].value, "ml/min");
  EXPECT_EQ(rows[1].name, "UnitCoef");
  EXPECT_EQ(rows[1].value, "0.001");
  EXPECT_EQ(rows[2].name, "TravelTime");
  EXPECT_EQ(rows[2].value, "12.5000");
  EXPECT_EQ(rows[3].name, "Point #1");
  EXPECT_EQ(rows[3].value, "-1.2500, 300.0000");

  // At 92 bytes both claimed points fit: three fixed rows plus two.
  section.resize(92);
  section[64] = 2;
  EXPECT_EQ(LinearizationRows(section).size(), 5u);
  EXPECT_TRUE(LinearizationRows(std::vector<std::uint8_t>(83)).empty());
  std::vector<std::uint8_t> unterminated(84, 'A');
  // Clears the count, which the 'A' fill would otherwise set; the text then fills its 64 bytes
  // with no terminator.
  unterminated[64] = 0;
  unterminated[65] = 0;
  EXPECT_EQ(LinearizationRows(unterminated)[0].value, std::string(64, 'A'));
}

}  // namespace
