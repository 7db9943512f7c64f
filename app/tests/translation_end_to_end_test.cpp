// The program translated end to end: it binds the utility library from its own folder with
// German, the language folder there holds the program's .po file, and a dialog of the
// program shows the German texts: those it takes from the string table by number, and
// those the dialog translator replaces by text when the dialog is first shown.
//
// This test program runs as "QuorinLink" from a folder of its own that holds a copy of
// QuorinLinkUtil.so.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <string>

#include "comm/ui/comm_ui_text_ids.h"
#include "comm/ui/dlg_comm_setup_sheet.h"
#include "platform/paths.h"
#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("translation-test"));

constexpr char kGermanProgramFile[] =
    "# QuorinLink, deutsch\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#. {IDS_COMM_SETUP = 18043}\n"
    "msgid \"CommSetup\"\n"
    "msgstr \"Kommunikation einrichten\"\n"
    "\n"
    "#. {IDS_AUTO_PORT = 18008}\n"
    "msgid \"<Auto>\"\n"
    "msgstr \"<Automatisch>\"\n"
    "\n"
    "#. {IDS_COMM_PORT = 61302}\n"
    "msgid \"Comm Port:\"\n"
    "msgstr \"Schnittstelle:\"\n"
    "\n"
    "#. {IDS_DEFAULT_BAUD = 61304}\n"
    "msgid \" (Default)\"\n"
    "msgstr \" (Standard)\"\n"
    "\n"
    "#, c-format\n"
    "#. {IDS_INTEGER_RANGE = 61313}\n"
    "msgid \"Please enter a whole number from %d to %d.\"\n"
    "msgstr \"Bitte eine ganze Zahl von %s bis %d eingeben.\"\n"
    "\n"
    "msgid \"Cancel\"\n"
    "msgstr \"Abbrechen\"\n"
    "\n"
    "msgid \"Basic\"\n"
    "msgstr \"Grundlagen\"\n";

bool HasLabel(QWidget* dialog, const QString& text) {
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (label->text() == text) return true;
  return false;
}

TEST(TranslationEndToEndTest, GermanTranslatesADialogOfTheProgram) {
  InstallProgramStrings();
  const std::filesystem::path folder = platform::ProgramDir() / "Languages" / "German";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(platform::WriteFileAtomically(folder / "quorinlink.po", kGermanProgramFile));
  ASSERT_TRUE(std::filesystem::exists(platform::ProgramDir() / kQuorinLinkUtilFile));

  EXPECT_STREQ(GetTranslatedString(kTextCommSetupCaption), "CommSetup");  // before binding
  ASSERT_TRUE(BindTranslator(nullptr, 0x0407, 0));
  EXPECT_EQ(GetTranslatorState(), TranslatedStrings::kTranslating);
  // A translation that reads other printf arguments is not used.
  EXPECT_STREQ(GetTranslatedString(kTextIntegerRange),
               "Please enter a whole number from %d to %d.");

  CDlgCommSetupSheet sheet;
  sheet.show();
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Kommunikation einrichten");
  EXPECT_TRUE(HasLabel(&sheet, "Schnittstelle:"));
  EXPECT_TRUE(HasLabel(&sheet, "Baud Rate:"));  // no translation: as it was
  auto* ports = FindControlAs<QComboBox>(&sheet, CDlgCommSetupPage1::kPortList);
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->itemText(0).toStdString(), "<Automatisch>");
  auto* bauds = FindControlAs<QComboBox>(&sheet, CDlgCommSetupPage1::kBaudList);
  ASSERT_NE(bauds, nullptr);
  EXPECT_EQ(bauds->itemText(1).toStdString(), "19200 (Standard)");
  EXPECT_EQ(bauds->itemText(0).toStdString(), "9600");
  // Texts the dialog does not take by number: replaced when it is first shown.
  EXPECT_EQ(FindControlAs<QPushButton>(&sheet, kIdCancel)->text().toStdString(), "Abbrechen");
  EXPECT_EQ(sheet.Pages()->tabText(0).toStdString(), "Grundlagen");
}

}  // namespace
