/*
 * Checks reading of embedded resources by type and name, as raw bytes, text, stream or saved file.
 * The data comes from the test program, from a loaded library or from an edition lookup that a
 * test installs. That lookup is global, so the fixture removes it after each test. The cases cover
 * missing and empty resources, and data with zero bytes that text handling would cut short.
 */
#include "toolkit/resource_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/tests/support/temp_dir.h"

namespace fs = std::filesystem;

// This program embeds (see toolkit/CMakeLists.txt):
//   RT_XMLDATA / XML_CONFIG     tests/data/xml_config.xml
//   RT_QCFDATA / QCF_TEMPLATE   tests/data/all_bytes.bin (bytes 0 to 255, three times)
//   RT_RICHEDIT / #7            tests/data/empty.txt (no bytes)
// and module_test_versioned.so its own RT_XMLDATA / XML_CONFIG.

namespace {

// Found only in the program's own XML_CONFIG, so it tells that resource from the library's one of
// the same type and name.
constexpr const char* kOwnTemplateMark = "program's own template";

std::string AllBytes() {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

// ASSERT cannot be used in a function that returns a value, so a failed load is only reported
// here; the caller checks Base() before using the module.
platform::Module LoadVersionedLibrary() {
  platform::Module module;
  EXPECT_EQ(module.Load(platform::ProgramDir() / "module_test_versioned.so"), ERROR_SUCCESS)
      << module.ErrorText();
  return module;
}

// Removes the edition's resources when a test ends, whatever it installed.
class ResourceDataTest : public ::testing::Test {
 protected:
  void TearDown() override { SetEditionResourceLookup(nullptr); }
};

TEST_F(ResourceDataTest, EmbeddedResourcesReadBackByteForByte) {
  const std::string xml = ResourceData("RT_XMLDATA", "XML_CONFIG").GetAsText();
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find(kOwnTemplateMark), std::string::npos);

  std::size_t size = 0;
  const void* data = ResourceData("RT_QCFDATA", "QCF_TEMPLATE").GetData(size);
  ASSERT_NE(data, nullptr);
  // Built with the size and not up to a zero, because the data holds zero bytes from its first
  // position on.
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), AllBytes());

  // Types and names compare without case; numbers in either form.
  struct Case {
    ResourceId type;
    ResourceId name;
  };
  const std::vector<Case> sameResource = {{"rt_xmldata", "Xml_Config"},
                                          {"RT_XMLDATA", std::string("xml_config")}};
  for (const auto& c : sameResource) EXPECT_EQ(ResourceData(c.type, c.name).GetAsText(), xml);
  // The number 7 and the texts "#7" and "#007" name the same resource. It has no bytes, so the
  // pointer is what shows that it was found.
  for (const ResourceId& seven : {ResourceId(7), ResourceId("#7"), ResourceId("#007")}) {
    EXPECT_NE(ResourceData("RT_RICHEDIT", seven).GetData(size), nullptr) << seven.Key();
  }
}

TEST_F(ResourceDataTest, AMissingResourceGivesNothingAndCreatesNoFile) {
  platform::Module plain;
  ASSERT_EQ(plain.Load(platform::ProgramDir() / "module_test_plain.so"), ERROR_SUCCESS);
  int notAModule = 0;
  TempDir tmp;

  struct Case {
    const char* what;
    ResourceData resource;
  };
  // "7" without the # is a name and not the number 7, so it finds nothing. The last case passes
  // the address of a local variable, which belongs to no module.
  const std::vector<Case> cases = {
      {"unknown name", ResourceData("RT_XMLDATA", "NO_SUCH_NAME")},
      {"unknown type", ResourceData("RT_OTHER", "XML_CONFIG")},
      {"number not text", ResourceData("RT_RICHEDIT", "7")},
      {"module without resources", ResourceData("RT_XMLDATA", "XML_CONFIG", plain.Base())},
      {"handle of no module", ResourceData("RT_XMLDATA", "XML_CONFIG", &notAModule)},
  };
  for (const auto& c : cases) {
    // Starts at 99 so that the 0 below shows that a failed lookup resets the size.
    std::size_t size = 99;
    EXPECT_EQ(c.resource.GetData(size), nullptr) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
    EXPECT_FALSE(c.resource.Exists()) << c.what;
    EXPECT_EQ(c.resource.GetAsText(), "") << c.what;
    std::istringstream stream("stale");
    EXPECT_EQ(c.resource.GetAsStream(stream), E_FAIL) << c.what;
    const fs::path target = tmp.path() / "saved.bin";
    EXPECT_FALSE(c.resource.SaveToFile(target)) << c.what;
    EXPECT_FALSE(fs::exists(target)) << c.what;
  }
  // Looks at the whole folder, so a leftover temporary file would fail the test too.
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(ResourceDataTest, AnEmptyResourceExistsAsNoBytes) {
  ResourceData empty("RT_RICHEDIT", 7);
  std::size_t size = 99;
  // GetData's pointer is what tells an empty resource from a missing one. Exists, GetAsText and
  // GetAsStream answer the same for both, while SaveToFile succeeds here and writes an empty file.
  EXPECT_NE(empty.GetData(size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(empty.Exists());
  EXPECT_EQ(empty.GetAsText(), "");
  std::istringstream stream;
  EXPECT_EQ(empty.GetAsStream(stream), E_FAIL);
  TempDir tmp;
  EXPECT_TRUE(empty.SaveToFile(tmp.path() / "empty.rtf"));
  EXPECT_EQ(fs::file_size(tmp.path() / "empty.rtf"), 0u);
}

TEST_F(ResourceDataTest, SavesAndStreamsEveryByte) {
  TempDir tmp;
  const fs::path target = tmp.path() / "template.qcf";
  ASSERT_TRUE(
      platform::WriteFileAtomically(target, "an older, longer file that must be replaced whole"));
  ResourceData qcf("RT_QCFDATA", "QCF_TEMPLATE");
  ASSERT_TRUE(qcf.SaveToFile(target));
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(target, saved));
  EXPECT_EQ(saved, AllBytes());
  // Missing folders are not created, so saving below them fails.
  EXPECT_FALSE(qcf.SaveToFile(tmp.path() / "no" / "such" / "folder.qcf"));

  std::istringstream stream("stale text");
  // Leaves the stream as if it had been read to its end. GetAsStream must clear this state, or
  // tellg would return -1 and not 0.
  stream.setstate(std::ios::eofbit);
  ASSERT_EQ(qcf.GetAsStream(stream), S_OK);
  EXPECT_EQ(stream.tellg(), 0);
  // Stream buffer iterators deliver every byte, white space included. The extra parentheses keep
  // the line from being parsed as a function declaration.
  std::string read((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  EXPECT_EQ(read, AllBytes());
}

TEST_F(ResourceDataTest, EachModuleHasItsOwnAndTheEditionComesFirstForTheProgram) {
  platform::Module library = LoadVersionedLibrary();
  ASSERT_NE(library.Base(), nullptr);
  const std::string libraryXml =
      ResourceData("RT_XMLDATA", "XML_CONFIG", library.Base()).GetAsText();
  EXPECT_NE(libraryXml.find("library's template"), std::string::npos);
  EXPECT_NE(ResourceData("RT_XMLDATA", "XML_CONFIG").GetAsText().find(kOwnTemplateMark),
            std::string::npos);

  std::vector<std::string> asked;
  // The lookup holds a reference to asked, so it must not be called once this test has ended.
  SetEditionResourceLookup(
      [&](std::string_view type, std::string_view name) -> std::shared_ptr<const std::string> {
        asked.push_back(std::string(type) + "/" + std::string(name));
        if (name == "XML_CONFIG") return std::make_shared<const std::string>("<edition/>");
        return nullptr;
      });
  EXPECT_EQ(ResourceData("RT_XMLDATA", "xml_config").GetAsText(), "<edition/>");
  // The lookup receives the name in capitals although it was asked for in lower case, and it is
  // called just once.
  EXPECT_EQ(asked, std::vector<std::string>{"RT_XMLDATA/XML_CONFIG"});
  // The edition stands in for the program only; the program's other resources remain.
  EXPECT_EQ(ResourceData("RT_XMLDATA", "XML_CONFIG", library.Base()).GetAsText(), libraryXml);
  // The lookup returns null for this name, so the program's own embedded resource is used.
  EXPECT_EQ(ResourceData("RT_QCFDATA", "QCF_TEMPLATE").GetAsText(), AllBytes());

  // The bytes stay valid while the resource object lives, even once the edition is gone.
  ResourceData held("RT_XMLDATA", "XML_CONFIG");
  std::size_t size = 0;
  // The lookup makes a new string for each call and keeps none, so only the held object can keep
  // these bytes alive after the lookup is removed.
  const char* bytes = static_cast<const char*>(held.GetData(size));
  SetEditionResourceLookup(nullptr);
  EXPECT_EQ(std::string(bytes, size), "<edition/>");
  EXPECT_NE(ResourceData("RT_XMLDATA", "XML_CONFIG").GetAsText().find(kOwnTemplateMark),
            std::string::npos);
}

}  // namespace
