#include "util/intl_language_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/tests/support/temp_dir.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Entry(const std::string& msgid, const std::string& msgstr) {
  return "msgid \"" + msgid + "\"\nmsgstr \"" + msgstr + "\"\n\n";
}

TEST(IntlLanguageFileTest, ModuleKeysAndEscapes) {
  EXPECT_EQ(ModuleKeyOf("QuorinLink.po", KeyCut::kFirstDot), "quorinlink");
  EXPECT_EQ(ModuleKeyOf("quorinlink.extra.po", KeyCut::kFirstDot), "quorinlink");
  EXPECT_EQ(ModuleKeyOf("/opt/q/QuorinHmiRyk.so", KeyCut::kLastDot), "quorinhmiryk");
  EXPECT_EQ(ModuleKeyOf("/opt/q/QuorinLink", KeyCut::kLastDot), "quorinlink");
  EXPECT_EQ(ModuleKeyOf("QuorinLink.bin.old", KeyCut::kLastDot), "quorinlink.bin");
  EXPECT_EQ(ModuleKeyOf("\xC3\x9C"
                        "BER.po",
                        KeyCut::kFirstDot),
            "\xC3\x9C"
            "ber");  // ASCII letters only

  EXPECT_EQ(Unescape("plain"), "plain");
  EXPECT_EQ(Unescape("a\\nb\\tc"), "a\nb\tc");
  EXPECT_EQ(Unescape("q\\\" b\\\\ x\\r\\"), "q\\\" b\\\\ x\\r\\");
  EXPECT_EQ(Unescape("\\\\n"), "\\\n");  // the backslash after a kept one is handled afresh
}

class LanguageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    german_ = folder_.path() / "Languages" / "German";
    WriteFile(german_ / "QuorinLink.po",
              "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n" + Entry("Flow", "Durchfluss") +
                  Entry("Empty", "") + Entry("Line\\nTab\\t", "Zeile\\nTab\\t") +
                  Entry("Quote \\\" here", "Zitat") + "#, fuzzy\n" + Entry("Fuzzy", "Unscharf") +
                  "#. {IDS_PORT = 120}\n" + Entry("Port %d\\n", "Anschluss %d\\n"));
    WriteFile(german_ / "QuorinHmiRyk.PO", Entry("Pipe", "Rohr"));
    WriteFile(german_ / "quorinlink.extra.po", Entry("Flow", "Fluss"));
    WriteFile(german_ / "broken.po", "msgid \"open\n");
    WriteFile(german_ / "notes.txt", Entry("Flow", "Text"));
    WriteFile(german_ / "sub" / "quorinloaderutil.po", Entry("Flow", "Unten"));
  }

  TempDir folder_;
  std::filesystem::path german_;
};

TEST_F(LanguageFolderTest, LookupsUseTheModulesTablesAndFallBackToTheProgram) {
  CIntlLanguageFilePo data("quorinlink", folder_.path());
  ASSERT_EQ(data.Load("Languages/German"), S_OK);
  EXPECT_EQ(data.ModuleCount(), 2u);  // broken.po and the sub-folder add nothing

  using enum CIntlLanguageFile::LookupSide;
  struct Case {
    const char* key;
    std::string text;
    CIntlLanguageFile::LookupSide side;
    std::string expected;
  };
  const Case cases[] = {
      {"quorinlink", "Flow", kTranslation,
       "Durchfluss"},  // QuorinLink.po comes before quorinlink.extra.po
      {"quorinlink", "Flow", kSource, "Flow"},
      {"quorinlink", "flow", kTranslation, ""},        // exact and case-sensitive
      {"quorinlink", "Empty", kTranslation, "Empty"},  // an empty translation answers the source
      {"quorinlink", "", kTranslation, "Language: de\n"},  // the header, under the empty text
      {"quorinlink", "Line\nTab\t", kTranslation, "Zeile\nTab\t"},
      {"quorinlink", "Quote \" here", kTranslation, ""},  // \" is not resolved, so never matches
      {"quorinlink", "Fuzzy", kTranslation, "Unscharf"},
      {"quorinlink", "Port %d\n", kTranslation, ""},   // a numbered entry is found by number only
      {"quorinhmiryk", "Pipe", kTranslation, "Rohr"},  // .PO in capitals is read
      {"quorinhmiryk", "Flow", kTranslation, ""},      // no fallback for a module with a file
      {"quorinloaderutil", "Flow", kTranslation,
       "Durchfluss"},  // a module without one uses the program's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.text);
    EXPECT_EQ(data.LookupText(c.key, c.text, c.side), c.expected);
  }
  EXPECT_EQ(data.LookupId("quorinlink", 120, kTranslation), "Anschluss %d\\n");  // kept as written
  EXPECT_EQ(data.LookupId("quorinlink", 120, kSource), "Port %d\\n");
  EXPECT_EQ(data.LookupId("quorinlink", 121, kTranslation), "");
  EXPECT_EQ(data.LookupId("quorinloaderutil", 120, kTranslation), "Anschluss %d\\n");

  CIntlLanguageFilePo noDefault("", folder_.path());
  ASSERT_EQ(noDefault.Load("Languages/German"), S_OK);
  EXPECT_EQ(noDefault.LookupText("quorinloaderutil", "Flow", kTranslation), "");
}

TEST_F(LanguageFolderTest, LoadingAgainOrFromAMissingFolder) {
  CIntlLanguageFilePo data("quorinlink", folder_.path());
  ASSERT_EQ(data.Load("Languages/German"), S_OK);
  std::filesystem::remove(german_ / "QuorinLink.po");
  EXPECT_EQ(data.Load("Languages/German"), S_OK);  // already loaded: not read again
  EXPECT_EQ(data.LookupText("quorinlink", "Flow", CIntlLanguageFile::LookupSide::kTranslation),
            "Durchfluss");

  EXPECT_EQ(data.Load("Languages/French"), E_FAIL);  // another path empties the tables
  EXPECT_EQ(data.ModuleCount(), 0u);
  EXPECT_EQ(data.LookupText("quorinlink", "Flow", CIntlLanguageFile::LookupSide::kTranslation), "");

  WriteFile(folder_.path() / "Languages" / "Dutch" / "bad.po", "garbage");
  EXPECT_EQ(data.Load("Languages/Dutch"), E_FAIL);  // nothing loadable
}

}  // namespace
