// The program options as an operator uses them: what the dialog refuses, what it saves
// (only what changed, for good), and the advanced options behind Shift and Ctrl.
#include "app/dlg_preferences.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/registry.h"
#include "sim/testing/private_registry.h"
#include "toolkit/hidden_features.h"
#include "toolkit/program_strings.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

// Runs during static initialization, so the private registry environment is known before the tests
// start. The pointer is kept just for this side effect; the test framework owns the object.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

using platform::HKEY_CURRENT_USER;

constexpr const char* kProgramKey = "Software\\Lumaric\\QuorinLink";

// An absent value comes back as nullopt, which lets a test tell "not written" from a stored 0.
std::optional<DWORD> Stored(const char* name) {
  DWORD value = 0;
  if (platform::RegGetDword(HKEY_CURRENT_USER, kProgramKey, name, &value) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

// Creates the key if it is missing. A failed ASSERT leaves this helper alone, not the test that
// called it.
void Store(const char* name, DWORD value) {
  platform::HKEY key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, platform::KEY_WRITE, &key),
            ERROR_SUCCESS);
  ASSERT_EQ(platform::RegSetValueEx(key, name, platform::REG_DWORD, &value, sizeof value),
            ERROR_SUCCESS);
  platform::RegCloseKey(key);
}

// The whole registry file as text; comparing it before and after shows that nothing at all was
// written.
std::string RegistryText() {
  std::string text;
  platform::ReadWholeFile(platform::Registry::FilePath(), text);
  return text;
}

class PreferencesTest : public ::testing::Test {
 protected:
  // The order matters: the old tree goes first so that no value of an earlier test remains, then
  // the start values are stored, and the program settings are loaded last so that they hold these
  // values.
  PreferencesTest() {
    InstallProgramStrings();
    platform::RegDeleteTree(HKEY_CURRENT_USER, "Software\\Lumaric");
    Store("HistDataBufSize", 10000);
    Store("ExpertModeMenu", 5);  // not a check-box state: shown unchecked
    Store("EnableIpcServer", 1);
    GetSysSettings().LoadFromRegistry();  // the program starts with these
  }

  template <typename T>
  static T* Find(QWidget* dialog, int id) {
    return FindControlAs<T>(dialog, id);
  }
  static void PressOk(QDialog& dialog) { Find<QPushButton>(&dialog, kIdOk)->click(); }

  Qt::KeyboardModifiers held_ = Qt::NoModifier;
  // Reads held_ at the moment the dialog asks, so a test can change the held keys without building
  // a new query.
  KeyModifiersQuery modifiers_ = [this] { return held_; };
};

TEST_F(PreferencesTest, ShowsTheStoredOptions) {
  CDlgPreferences dialog(nullptr, modifiers_);
  EXPECT_EQ(Find<QLineEdit>(&dialog, CDlgPreferences::kHistDataBufSize)->text(), "10000");
  EXPECT_FALSE(Find<QCheckBox>(&dialog, CDlgPreferences::kExpertModeMenu)->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(&dialog, CDlgPreferences::kEnableIpcServer)->isChecked());
}

TEST_F(PreferencesTest, RefusesABufferSizeOutsideItsRangeWithoutAMessage) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The range runs from 1000 to 50000, both ends included. "2000x" is refused as a whole and not
  // read as 2000.
  for (const Case& c : {Case{"999", false}, Case{"50001", false}, Case{"", false},
                        Case{"2000x", false}, Case{"1000", true}, Case{"50000", true}}) {
    SCOPED_TRACE(c.text);
    auto prompts = std::make_shared<ScriptedPrompt>();
    PromptServiceScope promptScope(prompts);
    const std::string before = RegistryText();
    CDlgPreferences dialog(nullptr, modifiers_);
    ShowActive(dialog);
    auto* size = Find<QLineEdit>(&dialog, CDlgPreferences::kHistDataBufSize);
    size->setText(c.text);
    // Moves the focus away from the size field, so finding it there after a refusal shows that the
    // dialog put it back.
    Find<QCheckBox>(&dialog, CDlgPreferences::kExpertModeMenu)->setFocus();
    PressOk(dialog);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    // A refused OK leaves the dialog open for another try.
    EXPECT_EQ(dialog.isVisible(), !c.accepted);
    EXPECT_EQ(prompts->AskedCount(), 0u);
    if (c.accepted) {
      EXPECT_EQ(Stored("HistDataBufSize"), static_cast<DWORD>(std::stoi(c.text)));
    } else {
      EXPECT_EQ(dialog.focusWidget(), size);
      // A refusal must leave the other options unwritten too, hence the comparison of the full
      // text.
      EXPECT_EQ(RegistryText(), before);
    }
  }
}

TEST_F(PreferencesTest, SavesOnlyWhatChangedAndALaterSaveOfTheProgramSettingsKeepsIt) {
  {
    // The block destroys the dialog before the registry is read, so the checks see what lasts
    // beyond it.
    CDlgPreferences dialog(nullptr, modifiers_);
    Find<QLineEdit>(&dialog, CDlgPreferences::kHistDataBufSize)->setText("20000");
    Find<QCheckBox>(&dialog, CDlgPreferences::kEnableIpcServer)->setChecked(false);
    PressOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Stored("HistDataBufSize"), 20000u);
  EXPECT_EQ(Stored("EnableIpcServer"), 0u);
  // An odd stored value is shown unticked, and OK stores what the dialog showed.
  EXPECT_EQ(Stored("ExpertModeMenu"), 0u);
  EXPECT_FALSE(Stored("ComQuorinWait").has_value()) << "a value nobody edited was written";

  // The running program keeps its start values, and saving them for another reason (the
  // logging switch, say) must not put the old options back.
  CSysSettings& program = GetSysSettings();
  // The dialog wrote to the registry and left the settings in memory alone: 20000 is stored while
  // the program still works with 10000.
  EXPECT_EQ(program.histDataBufSize, 10000);
  EXPECT_EQ(program.enableIpcServer, 1);
  program.logEnable = 1;
  // The save writes LogEnable, which changed, and skips the buffer size, which is still the loaded
  // 10000. Writing all fields would put 10000 back over the operator's 20000.
  EXPECT_TRUE(program.SaveToRegistry());
  EXPECT_EQ(Stored("LogEnable"), 1u);
  EXPECT_EQ(Stored("HistDataBufSize"), 20000u);
  EXPECT_EQ(Stored("EnableIpcServer"), 0u);
  // The settings object is shared by the tests of this process, so the switch is set back.
  program.logEnable = 0;
  program.SaveToRegistry();
}

TEST_F(PreferencesTest, OptionsThatCannotBeStoredAreSaidAndKeepTheDialogOpen) {
  auto prompts = std::make_shared<ScriptedPrompt>();
  PromptServiceScope promptScope(prompts);
  // Kept so that the real file can be put back before stored values are read again.
  const std::filesystem::path registry = platform::Registry::FilePath();
  platform::Registry::SetFilePath("/dev/null/registry.reg");  // no file can be made there
  CDlgPreferences dialog(nullptr, modifiers_);
  dialog.show();
  Find<QLineEdit>(&dialog, CDlgPreferences::kHistDataBufSize)->setText("20000");
  PressOk(dialog);
  // The advanced options go through the same failure, which is why two prompts are expected in
  // total.
  CDlgPreferencesHiddenRYK advanced;
  advanced.show();
  Find<QCheckBox>(&advanced, CDlgPreferencesHiddenRYK::kEnableGrams)->setChecked(true);
  PressOk(advanced);
  // Restored ahead of the checks, since a failing ASSERT would leave the test and the later ones
  // would run with the unusable path.
  platform::Registry::SetFilePath(registry);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(advanced.isVisible());
  ASSERT_EQ(prompts->AskedCount(), 2u);
  EXPECT_EQ(prompts->Asked().front().text, "Unable to write data");
  EXPECT_EQ(Stored("HistDataBufSize"), 10000u);
}

TEST_F(PreferencesTest, OkWithShiftAndCtrlOpensTheAdvancedOptionsAndSavesNothing) {
  for (Qt::KeyboardModifiers keys :
       {Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier),
        Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    const bool advanced = keys == (Qt::ShiftModifier | Qt::ControlModifier);
    SCOPED_TRACE(advanced ? "Shift+Ctrl" : "one key");
    // Set again in each pass, because a pass with one key stores 30000.
    Store("HistDataBufSize", 10000);
    held_ = keys;
    CDlgPreferences dialog(nullptr, modifiers_);
    dialog.show();
    Find<QLineEdit>(&dialog, CDlgPreferences::kHistDataBufSize)->setText("30000");
    bool advancedShown = false;
    // Queued before the click, because the advanced dialog may run its own event loop inside
    // click(). The timer then fires in that loop and rejects the dialog, which would otherwise
    // wait for input.
    QTimer::singleShot(0, [&] {
      if (auto* opened =
              qobject_cast<CDlgPreferencesHiddenRYK*>(QApplication::activeModalWidget())) {
        advancedShown = true;
        opened->reject();
      }
    });
    PressOk(dialog);
    // With one key no modal loop runs, so the timer is still pending. It has to fire here, while
    // the local flag it captured by reference exists.
    QApplication::processEvents();
    EXPECT_EQ(advancedShown, advanced);
    // With both keys the preferences stay open behind the advanced dialog and the 30000 typed in
    // is not stored.
    EXPECT_EQ(dialog.isVisible(), advanced);
    EXPECT_EQ(Stored("HistDataBufSize"), advanced ? 10000u : 30000u);
  }
}

TEST_F(PreferencesTest, TheAdvancedOptionsEditTheProgramSettings) {
  CSysSettings& program = GetSysSettings();
  program.pidDiagShowFilteredData = 1;
  program.specFeaturesProgSetpoint = false;
  program.specFeaturesEnableGrams = false;
  program.SaveToRegistry();
  // Cancel comes first because OK changes the shared settings, and both passes expect the filtered
  // data box to start checked.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    CDlgPreferencesHiddenRYK dialog;
    EXPECT_TRUE(
        Find<QCheckBox>(&dialog, CDlgPreferencesHiddenRYK::kPidDiagShowFilteredData)->isChecked());
    Find<QCheckBox>(&dialog, CDlgPreferencesHiddenRYK::kPidDiagShowFilteredData)->setChecked(false);
    Find<QCheckBox>(&dialog, CDlgPreferencesHiddenRYK::kProgSetpoint)->setChecked(true);
    if (ok)
      PressOk(dialog);
    else
      Find<QPushButton>(&dialog, kIdCancel)->click();
    EXPECT_EQ(program.pidDiagShowFilteredData, ok ? 0 : 1);
    EXPECT_EQ(program.specFeaturesProgSetpoint, ok);
    // The value is absent after Cancel even though the settings were saved above: an unchanged
    // false is not written.
    EXPECT_EQ(Stored("SpecFeatures_ProgSetpoint"), ok ? std::optional<DWORD>(1) : std::nullopt);
    EXPECT_FALSE(program.specFeaturesEnableGrams);
  }
}

TEST_F(PreferencesTest, HiddenFeaturesAreReadOnceAndKeptWhenTheValueGoes) {
  // An absent value leaves the cache as it is, so this 0 also requires that no earlier test in the
  // process has set hidden features.
  EXPECT_EQ(GetHiddenFeatures(HiddenFeaturesRead::kRefresh), 0u) << "absent";
  EXPECT_TRUE(SetHiddenFeatures(0x10005));
  EXPECT_EQ(Stored("HiddenFeatures"), 0x10005u);
  EXPECT_EQ(GetHiddenFeatures(), 0x10005u);
  // Written past SetHiddenFeatures, so the cache does not notice until a refresh asks for the
  // value.
  Store("HiddenFeatures", 7);
  EXPECT_EQ(GetHiddenFeatures(), 0x10005u) << "cached";
  EXPECT_EQ(GetHiddenFeatures(HiddenFeaturesRead::kRefresh), 7u);
  platform::RegDeleteTree(HKEY_CURRENT_USER, "Software\\Lumaric");
  EXPECT_EQ(GetHiddenFeatures(HiddenFeaturesRead::kRefresh), 7u) << "the cache keeps its value";
}

}  // namespace
