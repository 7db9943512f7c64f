#include "util/intl_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/loaded_module.h"
#include "platform/tests/support/temp_dir.h"
#include "util/language_table.h"

namespace {

struct FakeHook : IDialogHook {
  explicit FakeHook(int& installs) : installs_(installs) {}
  bool Install() override {
    ++installs_;
    return true;
  }
  void Remove() override {}
  int& installs_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The key of the test program, which plays the program module.
std::string ProgramKey() {
  return ModuleKeyOf(platform::ProgramModule().path.string(), KeyCut::kLastDot);
}

// A library of the process: the first loaded module that is not the program.
const void* SomeLibrary(std::string* key) {
  for (const auto& module : platform::LoadedModules()) {
    if (module.isProgram || module.path.empty() || !module.base) continue;
    *key = ModuleKeyOf(module.path.string(), KeyCut::kLastDot);
    return module.base;
  }
  return nullptr;
}

class IntlUtilTest : public ::testing::Test {
 protected:
  IntlUtilTest() : state_(folder_.path()), intl_(state_) {
    state_.SetHookFactory([this] { return std::make_unique<FakeHook>(installs_); });
    const std::string po = ProgramKey() + ".po";
    for (const char* language : {"German", "Arabic"})
      WriteFile(folder_.path() / "Languages" / language / po,
                std::string("msgid \"Flow\"\nmsgstr \"") + language +
                    "\"\n"
                    "#. {IDS_OK = 18143}\nmsgid \"OK\"\nmsgstr \"Okay\"\n");
  }

  TempDir folder_;
  int installs_ = 0;
  IntlState state_;
  CIntlUtil intl_;
};

TEST_F(IntlUtilTest, ALibraryOnlyNamesItself) {
  std::string key;
  const void* library = SomeLibrary(&key);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(intl_.AttachModule(library, 1031, 0), S_OK);
  EXPECT_EQ(intl_.ModuleKey(), key);
  std::int32_t active = -1;
  EXPECT_EQ(intl_.IsTranslating(&active), S_OK);
  EXPECT_EQ(active, 0);
  LanguageInfo info;
  EXPECT_EQ(intl_.GetLanguageInfo(&info), E_FAIL);
  EXPECT_EQ(installs_, 0);
  const char* text = nullptr;
  EXPECT_EQ(intl_.TranslateString("Flow", &text), S_FALSE);
  EXPECT_STREQ(text, "");

  int notAModule = 0;
  EXPECT_EQ(intl_.AttachModule(&notAModule, 1031, 0), S_OK);
  EXPECT_EQ(intl_.ModuleKey(), "");
}

TEST_F(IntlUtilTest, TheProgramInstallsTheHookAndLoadsItsLanguage) {
  EXPECT_EQ(intl_.AttachModule(nullptr, 0, 0), S_OK);  // language 0: nothing to load
  EXPECT_EQ(intl_.ModuleKey(), ProgramKey());
  std::int32_t active = 0;
  intl_.IsTranslating(&active);
  EXPECT_EQ(active, 1);
  const char* text = nullptr;
  EXPECT_EQ(intl_.TranslateString("Flow", &text), S_FALSE);
  EXPECT_STREQ(text, "");

  EXPECT_EQ(intl_.AttachModule(platform::ProgramModule().base, 0x0407, 0), S_OK);
  EXPECT_EQ(installs_, 1);  // once
  EXPECT_EQ(intl_.TranslateString("Flow", &text), S_OK);
  EXPECT_STREQ(text, "German");
  EXPECT_EQ(intl_.TranslateById(18143, &text), S_OK);
  EXPECT_STREQ(text, "Okay");
  EXPECT_EQ(intl_.TranslateById(18144, &text), S_FALSE);
  EXPECT_STREQ(text, "");

  LanguageInfo info;
  ASSERT_EQ(intl_.GetLanguageInfo(&info), S_OK);
  EXPECT_EQ(info.language, 0x0407);
  EXPECT_EQ(info.countryCode, 49);
  EXPECT_STREQ(info.nativeName, "Deutsch");
  EXPECT_STREQ(info.abbreviatedName, "DEU");
  EXPECT_STREQ(info.thousandsSeparator, ".");
  EXPECT_STREQ(info.decimalSeparator, ",");

  // Another German loads the same folder again, into fresh data.
  std::filesystem::remove_all(folder_.path() / "Languages" / "German");
  EXPECT_EQ(intl_.AttachModule(nullptr, 0x0807, 0), E_FAIL);
  EXPECT_EQ(intl_.TranslateString("Flow", &text), S_FALSE);
  ASSERT_EQ(intl_.GetLanguageInfo(&info), S_OK);
  EXPECT_EQ(info.countryCode, 41);
  // The language is current even though it failed: asking again does nothing.
  EXPECT_EQ(intl_.AttachModule(nullptr, 0x0807, 0), S_OK);
}

TEST_F(IntlUtilTest, AnUnknownLanguageTranslatesNothing) {
  ASSERT_EQ(intl_.AttachModule(nullptr, 0x0401, 0), S_OK);  // Arabic is a real row
  const char* text = nullptr;
  EXPECT_EQ(intl_.TranslateString("Flow", &text), S_OK);
  EXPECT_STREQ(text, "Arabic");

  EXPECT_EQ(intl_.AttachModule(nullptr, 0x0436, 0), E_FAIL);  // in no row: not Arabic
  EXPECT_EQ(intl_.TranslateString("Flow", &text), S_FALSE);
  EXPECT_STREQ(text, "");
  LanguageInfo info;
  ASSERT_EQ(intl_.GetLanguageInfo(&info), S_OK);
  EXPECT_EQ(info.language, 0x0436);
}

TEST_F(IntlUtilTest, ArgumentsAndTheLanguageTable) {
  const char* text = &"untouched"[0];
  const char* const before = text;
  EXPECT_EQ(intl_.TranslateString(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(intl_.TranslateString("Flow", nullptr), E_POINTER);
  for (std::int32_t number : {0, -1, INT32_MIN}) {
    EXPECT_EQ(intl_.TranslateById(number, &text), E_INVALIDARG);
    EXPECT_EQ(intl_.TranslateById(number, nullptr), E_INVALIDARG);
  }
  EXPECT_EQ(intl_.TranslateById(1, nullptr), E_POINTER);
  EXPECT_EQ(text, before);
  EXPECT_EQ(intl_.IsTranslating(nullptr), E_POINTER);
  EXPECT_EQ(intl_.GetLanguageInfo(nullptr), E_POINTER);

  std::vector<LanguageRow> rows(90, LanguageRow{0xFFFF, nullptr});
  std::uint32_t count = 85;
  EXPECT_EQ(intl_.GetLanguageTable(rows.data(), &count), E_FAIL);
  EXPECT_EQ(count, 86u);
  EXPECT_EQ(rows[0].language, 0xFFFF);
  count = 100;
  EXPECT_EQ(intl_.GetLanguageTable(nullptr, &count), E_FAIL);
  EXPECT_EQ(count, 86u);
  EXPECT_EQ(intl_.GetLanguageTable(rows.data(), nullptr), E_POINTER);
  count = 90;
  ASSERT_EQ(intl_.GetLanguageTable(rows.data(), &count), S_OK);
  EXPECT_EQ(count, 86u);
  EXPECT_EQ(rows[86].language, 0xFFFF);

  auto countOf = [&](const char* name) {
    return std::count_if(rows.begin(), rows.begin() + 86,
                         [&](const LanguageRow& r) { return !std::strcmp(r.name, name); });
  };
  EXPECT_EQ(rows[0].language, 0x1401);
  EXPECT_STREQ(rows[0].name, "Arabic");
  EXPECT_EQ(rows[85].language, 0x042A);
  EXPECT_STREQ(rows[85].name, "Vietnamese");
  EXPECT_EQ(countOf("Arabic"), 16);
  EXPECT_EQ(countOf("English"), 17);
  EXPECT_EQ(countOf("Spanish"), 20);
  EXPECT_EQ(rows[30].language, 0x1809);  // the row that occurs twice
  EXPECT_EQ(rows[29].language, 0x1809);

  EXPECT_STREQ(LanguageName(0x0407), "German");
  EXPECT_STREQ(LanguageName(0x0416), "Portuguese");
  EXPECT_EQ(LanguageName(0x0436), nullptr);
  // Every row has a locale the locale data know.
  for (const LanguageRow& row : LanguageTable()) {
    SCOPED_TRACE(row.language);
    auto strings = QueryLocaleStrings(row.language);
    ASSERT_TRUE(strings);
    EXPECT_FALSE(strings->nativeName.empty());
    EXPECT_FALSE(strings->decimalSeparator.empty());
    EXPECT_GT(strings->countryCode, 0);
  }
}

TEST(IntlUtilFactoryTest, OneObjectOfTypeOneHundredAndOne) {
  for (std::int32_t type : {0, 1, 2, 102}) {
    void* out = &out;
    EXPECT_EQ(CreateUtilObjImpl(&kQuorinLinkUtilId, type, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(CreateUtilObjImpl(&kQuorinLinkUtilId, kIntlUtilObjectType, nullptr), E_POINTER);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(CreateUtilObjImpl(nullptr, kIntlUtilObjectType, &first), S_OK);
  ASSERT_EQ(CreateUtilObjImpl(&kQuorinLinkUtilId, kIntlUtilObjectType, &second), S_OK);
  EXPECT_EQ(first, second);
  auto* intl = static_cast<IIntlUtil*>(first);
  EXPECT_EQ(intl->AddRef(), 2u);  // still the one reference of its creation
  EXPECT_EQ(intl->Release(), 1u);

  char buffer[16];
  intl->GetErrorText(E_FAIL, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "???? GetError: N");
}

}  // namespace
