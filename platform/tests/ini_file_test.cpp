#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using platform::IniFile;

namespace {

// Garbage of every kind a hand-edited file may hold, around the values that count.
const char kSample[] =
    "orphan=before any section\n"
    "\xff\xfe binary junk\n"
    "[ManufacturingSupport]\n"
    "  Enabled = 1  \n"
    "; Enabled=0 (a comment)\n"
    "no equals sign here\n"
    "=no key\n"
    "[broken section\n"
    "Enabled=2\n"
    "\n"
    "[Configuration]\r\n"
    "Path=\"  /opt/quorin/cfg  \"\n"
    "Single='x'\n"
    "Lopsided=\"x'\n"
    "Hex=0x1F\n"
    "Negative=-1\n"
    "Partial=12abc\n"
    "Word=yes\n"
    "Empty=\n"
    "Inline=5 ; not a comment\n"
    "[configuration]\n"
    "Hex=99\n"
    "Later=only in the second copy\n";

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    path_ = dir_ / "QuorinLink.ini";
    ASSERT_TRUE(platform::WriteFileAtomically(path_, kSample));
  }
  std::string Text() const {
    std::string s;
    platform::ReadWholeFile(path_, s);
    return s;
  }
  TempDir temp_{"ini-test"};
  fs::path dir_;
  fs::path path_;
};

TEST_F(IniFileTest, LookupsIgnoreGarbageAndFollowWin32Rules) {
  IniFile ini(path_);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"ManufacturingSupport", "Enabled", "1"},
      {"MANUFACTURINGSUPPORT", "enabled", "1"},
      {"Configuration", "Path", "  /opt/quorin/cfg  "},  // quotes go, inner blanks stay
      {"Configuration", "Single", "x"},
      {"Configuration", "Lopsided", "\"x'"},
      {"Configuration", "Inline", "5 ; not a comment"},
      {"Configuration", "Hex", "0x1F"},      // the first section of a name counts
      {"Configuration", "Later", "<dflt>"},  // so the second copy is never read
      {"Configuration", "orphan", "<dflt>"},
      {"Missing", "Enabled", "<dflt>"},
      {"broken section", "Enabled", "<dflt>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.GetString(c.section, c.key, "<dflt>  "), c.expected) << c.section << "/" << c.key;
  }

  struct IntCase {
    const char* key;
    int dflt;
    unsigned expected;
  } ints[] = {
      {"Hex", 7, 0x1F}, {"Negative", 7, 0xFFFFFFFFu}, {"Partial", 7, 12}, {"Word", 7, 0},
      {"Empty", 7, 7},  {"Missing", -3, 0xFFFFFFFDu},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(ini.GetPrivateProfileInt("configuration", c.key, c.dflt), c.expected) << c.key;
  }
  EXPECT_EQ(ini.GetPrivateProfileInt("ManufacturingSupport", "Enabled", 0), 1u);
  EXPECT_EQ(IniFile(dir_ / "absent.ini").GetPrivateProfileInt("ManufacturingSupport", "Enabled", 0),
            0u);

  EXPECT_EQ(ini.SectionNames(),
            (std::vector<std::string>{"ManufacturingSupport", "Configuration"}));
  EXPECT_EQ(ini.KeyNames("ManufacturingSupport"), (std::vector<std::string>{"Enabled"}));
}

TEST_F(IniFileTest, ShortBuffersAreCutAsWin32Does) {
  IniFile ini(path_);
  struct Case {
    const char* section;  // null: list the sections
    const char* key;      // null: list the keys
    DWORD size;
    DWORD result;
    std::string buffer;  // the bytes written, including the zeros
  } cases[] = {
      {"Configuration", "Single", 10, 1, std::string("x\0", 2)},
      {"ManufacturingSupport", "Missing", 10, 3, std::string("abc\0", 4)},  // default, trimmed
      {"Configuration", "Inline", 4, 3, std::string("5 ;\0", 4)},
      {"Configuration", "Inline", 1, 0, std::string("\0", 1)},
      {"Configuration", "Inline", 0, 0, ""},
      {nullptr, nullptr, 40, 35, std::string("ManufacturingSupport\0Configuration\0\0", 36)},
      {nullptr, nullptr, 10, 8, std::string("Manufact\0\0", 10)},
      {"ManufacturingSupport", nullptr, 20, 8, std::string("Enabled\0\0", 9)},
      {"Nothing", nullptr, 5, 0, std::string("\0\0", 2)},
  };
  for (const auto& c : cases) {
    std::string buf(64, '#');
    DWORD r = ini.GetPrivateProfileString(c.section, c.key, "abc  ", buf.data(), c.size);
    EXPECT_EQ(r, c.result) << (c.key ? c.key : "(list)") << " size " << c.size;
    EXPECT_EQ(buf.substr(0, c.buffer.size()), c.buffer) << (c.key ? c.key : "(list)");
    EXPECT_EQ(buf[c.buffer.size()], '#') << "wrote past what it should";
  }
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine) {
  IniFile ini(path_);
  ASSERT_TRUE(ini.WritePrivateProfileString("manufacturingsupport", "enabled", "0"));
  ASSERT_TRUE(ini.WritePrivateProfileString("ManufacturingSupport", "Station", "7"));
  ASSERT_TRUE(ini.WritePrivateProfileString("Configuration", "Word", nullptr));
  ASSERT_TRUE(ini.WritePrivateProfileString("New", "Key", "value"));
  ASSERT_TRUE(ini.WritePrivateProfileString("Configuration", "Absent", nullptr));

  EXPECT_EQ(ini.GetPrivateProfileInt("ManufacturingSupport", "Enabled", 5), 0u);
  EXPECT_EQ(ini.GetString("ManufacturingSupport", "Station"), "7");
  EXPECT_EQ(ini.GetString("Configuration", "Word", "gone"), "gone");
  EXPECT_EQ(ini.GetString("new", "key"), "value");
  std::string text = Text();
  for (const char* kept : {"; Enabled=0 (a comment)\n", "no equals sign here\n",
                           "orphan=before any section\n", "[broken section\n"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  }
  // The key keeps its spelling; the new key follows the section's last key.
  EXPECT_NE(text.find("[ManufacturingSupport]\nEnabled=0\n; Enabled=0 (a comment)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Enabled=2\nStation=7\n\n[Configuration]"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\n[New]\nKey=value\n"), std::string::npos) << text;

  ASSERT_TRUE(ini.WritePrivateProfileString("Configuration", nullptr, nullptr));
  EXPECT_EQ(ini.GetString("Configuration", "Path", "gone"), "gone");
  EXPECT_EQ(ini.GetString("Configuration", "Later"), "only in the second copy");
}

TEST_F(IniFileTest, RefusesWhatTheFormatCannotHold) {
  IniFile ini(path_);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"A", "Key", "two\nlines"}, {"A", "K=ey", "v"}, {"A", "[Key", "v"},
      {"A", ";Key", "v"},         {"A]", "Key", "v"}, {"A\nB", "Key", "v"},
      {nullptr, "Key", "v"},      {"", "Key", "v"},   {"A", "", "v"},
  };
  for (const auto& c : cases) {
    platform::SetLastError(0);
    EXPECT_FALSE(ini.WritePrivateProfileString(c.section, c.key, c.value)) << c.key;
    EXPECT_EQ(platform::GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(Text(), kSample);

  IniFile nowhere(dir_ / "no" / "such" / "folder.ini");
  EXPECT_FALSE(nowhere.WritePrivateProfileString("A", "B", "C"));
  EXPECT_EQ(platform::GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(IniFileTest, KeepsWindowsLineEnds) {
  ASSERT_TRUE(platform::WriteFileAtomically(path_, "[A]\r\nB=1\r\n"));
  IniFile ini(path_);
  ASSERT_TRUE(ini.WritePrivateProfileString("A", "C", "2"));
  EXPECT_EQ(Text(), "[A]\r\nB=1\r\nC=2\r\n");
}

}  // namespace
