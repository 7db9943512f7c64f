#include "toolkit/translated_strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>

#include "libs/intl_util_fake.h"
#include "platform/loaded_module.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "toolkit/program_strings.h"
#include "toolkit/string_lookup.h"

namespace {

std::filesystem::path TestLibrary(const char* name) { return platform::ProgramDir() / name; }

constexpr char kFakeLibrary[] = "intl_util_fake.so";

class TranslatedStringsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallProgramStrings(); }

  void TearDown() override {
    SetEditionTextLookup(nullptr);
    if (control_) *control_ = IntlFakeControl{};
  }

  // The fake translator's control block (the library is the one TranslatedStrings loads).
  IntlFakeControl& Fake() {
    if (!control_) {
      platform::Module fake;
      EXPECT_EQ(fake.Load(TestLibrary(kFakeLibrary)), ERROR_SUCCESS) << fake.ErrorText();
      auto* control = fake.Function<std::remove_pointer_t<IntlFakeControlFn>>(kIntlFakeControlName);
      EXPECT_NE(control, nullptr);
      control_ = control ? control() : nullptr;
    }
    return *control_;
  }

  IntlFakeControl* control_ = nullptr;
};

TEST_F(TranslatedStringsTest, WithoutTranslatorTheProgramTextsAreServedAsTheyAre) {
  ASSERT_FALSE(std::filesystem::exists(TestLibrary(kQuorinLinkUtilFile)))
      << "the test folder must not hold a utility library";

  EXPECT_EQ(GetTranslatorState(), TranslatedStrings::kNotAsked);
  const char* ok = GetTranslatedString(18143);
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok, "OK");
  EXPECT_EQ(GetTranslatedString(18143), ok);
  const char* missing = GetTranslatedString(17999);
  ASSERT_NE(missing, nullptr);
  EXPECT_STREQ(missing, "");
  const char menu[] = "&File";
  EXPECT_EQ(TranslateText(menu), menu);
  EXPECT_EQ(TranslateText(nullptr), nullptr);

  // Without the utility library binding fails and nothing changes.
  EXPECT_FALSE(BindTranslator(nullptr, 0x0407, 0));
  EXPECT_EQ(GetTranslatorState(), TranslatedStrings::kNotAsked);
  EXPECT_EQ(GetTranslatedString(18143), ok);
  EXPECT_EQ(TranslateText(menu), menu);
}

TEST_F(TranslatedStringsTest, LoadedTextsStayAndMissingOnesAreAskedForAgain) {
  auto edition = std::make_shared<std::map<std::uint32_t, std::string>>();
  (*edition)[1] = "RYK MaroviLink (Version: %s)";
  SetEditionTextLookup([edition](std::uint32_t id) -> std::optional<std::string> {
    auto it = edition->find(id);
    if (it == edition->end()) return std::nullopt;
    return it->second;
  });
  TranslatedStrings strings(TestLibrary("intl_util_absent.so"));

  EXPECT_STREQ(strings.Get(1), "RYK MaroviLink (Version: %s)");  // the edition's text first
  const char* loader = strings.Get(2);
  EXPECT_STREQ(loader, "Lumaric QuorinModule Software Loader");  // else the program's
  EXPECT_STREQ(strings.Get(3), "");                              // in neither table

  (*edition)[2] = "RYK MaroviFlow Software Loader";
  (*edition)[3] = "MaroviLink";
  EXPECT_EQ(strings.Get(2), loader);           // a loaded text is kept
  EXPECT_STREQ(strings.Get(3), "MaroviLink");  // an empty one is loaded again
}

TEST_F(TranslatedStringsTest, BindingFailsCleanlyWithoutAUsableTranslator) {
  struct Case {
    const char* what;
    const char* library;
    HRESULT factory;  // the fake factory's answer
    HRESULT created;  // what CreateUtilObject reports
  };
  const Case cases[] = {
      {"no library", "intl_util_absent.so", S_OK, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"no CreateObjImpl", "intl_util_no_factory.so", S_OK,
       HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
      {"the factory refuses", kFakeLibrary, E_OUTOFMEMORY, E_OUTOFMEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake().factoryResult = c.factory;
    void* object = &object;
    EXPECT_EQ(
        CreateUtilObject(TestLibrary(c.library), &kQuorinLinkUtilId, kIntlUtilObjectType, &object),
        c.created);
    EXPECT_EQ(object, nullptr);

    TranslatedStrings strings(TestLibrary(c.library));
    EXPECT_FALSE(strings.Bind(nullptr, 0x0407, 0));
    EXPECT_EQ(strings.State(), TranslatedStrings::kNotAsked);
    EXPECT_EQ(strings.ModuleFile(), "");
    EXPECT_STREQ(strings.Get(18143), "OK");
    const char menu[] = "&File";
    EXPECT_EQ(strings.Translate(menu), menu);
  }
  EXPECT_EQ(
      CreateUtilObject(TestLibrary(kFakeLibrary), &kQuorinLinkUtilId, kIntlUtilObjectType, nullptr),
      E_POINTER);
}

TEST_F(TranslatedStringsTest, ABoundTranslatorThatTranslatesIsAskedFirst) {
  IntlFakeControl& fake = Fake();
  const platform::LoadedModule program = platform::ProgramModule();
  TranslatedStrings strings(TestLibrary(kFakeLibrary));
  ASSERT_TRUE(strings.Bind(program.base, 0x0407, 0));

  EXPECT_EQ(fake.lastContext, kQuorinLinkUtilId);
  EXPECT_EQ(fake.lastType, kIntlUtilObjectType);
  EXPECT_EQ(fake.attachCalls, 1);
  EXPECT_EQ(fake.attachedModule, program.base);
  EXPECT_EQ(fake.attachedLanguage, 0x0407);
  EXPECT_EQ(fake.attachedOptions, 0u);
  EXPECT_EQ(strings.ModuleFile(), program.path.string());
  EXPECT_EQ(strings.State(), TranslatedStrings::kTranslating);

  EXPECT_STREQ(strings.Get(kFakeTranslatedId), kFakeTranslationOfId);
  // No translation: the program's text.
  EXPECT_STREQ(strings.Get(18295), "Unable to update transmit Waveform");
  // A translation that would read a text where callers pass a number is not used.
  EXPECT_STREQ(strings.Get(kFakeBadFormatId),
               "Unable to open serial port 'COM%d'. Do you want to select another port?");
  EXPECT_STREQ(strings.Get(17999), "");
  EXPECT_STREQ(strings.Translate(kFakeTranslatedText), kFakeTranslationOfText);
  const char view[] = "&View";
  EXPECT_EQ(strings.Translate(view), view);

  // Bound once, asked once.
  fake.translating = 0;
  EXPECT_TRUE(strings.Bind(nullptr, 0x0409, 0));
  EXPECT_EQ(fake.attachCalls, 1);
  EXPECT_EQ(strings.State(), TranslatedStrings::kTranslating);
}

TEST_F(TranslatedStringsTest, ABoundTranslatorThatDoesNotTranslateIsNotAsked) {
  IntlFakeControl& fake = Fake();
  fake.translating = 0;
  TranslatedStrings strings(TestLibrary(kFakeLibrary));
  ASSERT_TRUE(strings.Bind(nullptr, 0, 0));

  EXPECT_EQ(strings.State(), TranslatedStrings::kNotTranslating);
  EXPECT_STREQ(strings.Get(kFakeTranslatedId), "OK");
  EXPECT_EQ(strings.Translate(kFakeTranslatedText), kFakeTranslatedText);
  EXPECT_EQ(fake.translateCalls, 0);
}

}  // namespace
