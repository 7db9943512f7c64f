/*
 * Shows real Qt dialogs and checks which of their texts CDialogTranslator replaces. The fixture
 * writes two German PO files into a temporary folder, selects that language in its own IntlState
 * and installs the translator as an event filter on the application. From then on show() alone
 * triggers the translation, so the tests set the original texts first, show the dialog and
 * compare.
 */
#include "util/ui/dialog_translator.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <fstream>

#include "platform/tests/support/temp_dir.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

constexpr char kProgramKey[] = "quorinlink";

// The parent folders are created first because an ofstream does not create them.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Both texts are pasted in unescaped, so they must already be valid between PO quotes.
std::string Entry(const std::string& msgid, const std::string& msgstr) {
  return "msgid \"" + msgid + "\"\nmsgstr \"" + msgstr + "\"\n\n";
}

class DialogTranslatorTest : public ::testing::Test {
 protected:
  DialogTranslatorTest() : state_(folder_.path()), translator_(state_) {
    const auto german = folder_.path() / "Languages" / "German";
    // Some entries are traps: the empty msgid has the text "Header", which shows where an empty
    // text is looked up, and "%d files" has a translation that reads %s instead.
    WriteFile(german / "quorinlink.po",
              Entry("", "Header") + Entry("Settings", "Einstellungen") +
                  Entry("Port:", "Anschluss:") + Entry("Inner", "Innen") +
                  Entry("&Apply", "&Anwenden") + Entry("B", "Be") + Entry("Cancel", "Abbrechen") +
                  Entry("%d files", "%s Dateien") + Entry("%d points", "%d Punkte") +
                  Entry("Frame", "Rahmen") + Entry("Child", "Kind"));
    // The same msgid gets another translation here, so a title reveals which module's table was
    // used.
    WriteFile(german / "quorinhmiryk.po", Entry("Settings", "Optionen"));
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(state_.SelectLanguage(0x0407, kProgramKey), S_OK);
    EXPECT_TRUE(translator_.Install());
  }

  // The order matters: state_ is built from the folder's path and translator_ refers to state_.
  // Destruction runs backwards, so the filter is removed before the state and folder go.
  TempDir folder_;
  IntlState state_;
  CDialogTranslator translator_;
};

TEST_F(DialogTranslatorTest, ADialogIsTranslatedWhenFirstShown) {
  QDialog dialog;
  dialog.setWindowTitle("Settings");
  auto* layout = new QVBoxLayout(&dialog);
  auto* port = new QLabel("Port:");
  auto* untranslated = new QLabel("Baud Rate:");
  auto* empty = new QLabel("");
  auto* apply = new QCheckBox("&Apply");
  auto* cancel = new QPushButton("Cancel");
  auto* frame = new QGroupBox("Frame");
  auto* inner = new QLabel("Inner", frame);  // inside a group box: still the dialog's
  new QVBoxLayout(frame);
  frame->layout()->addWidget(inner);
  auto* badFormat = new QLabel("%d files");
  auto* goodFormat = new QLabel("%d points");
  auto* combo = new QComboBox;
  combo->addItems({"A", "B", "C"});
  combo->setCurrentIndex(1);
  auto* list = new QListWidget;
  list->addItems({"B", "", "x"});
  list->setCurrentRow(0);
  // Adding a widget to the layout makes it a child of the dialog, which then owns it and through
  // which the translator finds it.
  for (QWidget* w : std::initializer_list<QWidget*>{port, untranslated, empty, apply, cancel, frame,
                                                    badFormat, goodFormat, combo, list})
    layout->addWidget(w);
  // Declared after its parent, the nested dialog is destroyed first and so leaves the parent's
  // children before the parent deletes them.
  QDialog child(&dialog);
  child.setWindowTitle("Child");
  auto* childLabel = new QLabel("Port:", &child);

  EXPECT_EQ(dialog.windowTitle(), "Settings");  // nothing before it is shown
  // Qt delivers the show event inside show(), so the texts can be checked without running an event
  // loop.
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
  EXPECT_EQ(port->text(), "Anschluss:");
  EXPECT_EQ(untranslated->text(), "Baud Rate:");  // no translation: stays
  EXPECT_EQ(empty->text(), "");                   // an empty text is not looked up
  EXPECT_EQ(apply->text(), "&Anwenden");
  EXPECT_EQ(cancel->text(), "Abbrechen");
  EXPECT_EQ(frame->title(), "Rahmen");
  EXPECT_EQ(inner->text(), "Innen");
  EXPECT_EQ(badFormat->text(), "%d files");  // the translation reads other arguments
  EXPECT_EQ(goodFormat->text(), "%d Punkte");
  EXPECT_EQ(combo->itemText(0), "A");
  EXPECT_EQ(combo->itemText(1), "Be");
  EXPECT_EQ(combo->itemText(2), "C");
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(list->item(0)->text(), "Be");
  EXPECT_EQ(list->item(1)->text(), "Header");  // an empty item is looked up like any other
  EXPECT_EQ(list->currentRow(), 0);

  // A nested dialog waits for its own first showing; a dialog is translated only once.
  EXPECT_EQ(child.windowTitle(), "Child");
  EXPECT_EQ(childLabel->text(), "Port:");
  child.show();
  EXPECT_EQ(child.windowTitle(), "Kind");
  EXPECT_EQ(childLabel->text(), "Anschluss:");
  dialog.hide();
  // The original text is put back, so a second translation would be visible as "Anschluss:".
  port->setText("Port:");
  dialog.show();
  EXPECT_EQ(port->text(), "Port:");
}

TEST_F(DialogTranslatorTest, ALibrarysDialogUsesItsModulesTables) {
  struct Case {
    const char* key;
    const char* title;
  };
  // The first key has its own PO file; the second has none, and its dialog falls back to the
  // program's table.
  for (const Case& c :
       {Case{"quorinhmiryk", "Optionen"}, Case{"quorinhmixmledit", "Einstellungen"}}) {
    SCOPED_TRACE(c.key);
    QDialog dialog;
    dialog.setProperty(kModuleKeyProperty, c.key);
    dialog.setWindowTitle("Settings");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), c.title);
  }
}

TEST_F(DialogTranslatorTest, NothingChangesWithoutLanguageDataOrOnceRemoved) {
  translator_.Remove();
  QDialog removed;
  removed.setWindowTitle("Settings");
  removed.show();
  EXPECT_EQ(removed.windowTitle(), "Settings");

  // No language is selected in this state, so the installed filter finds no language data and
  // leaves the dialog alone. The fixture's translator had to be removed first, or it would
  // translate this dialog too.
  IntlState none(folder_.path());
  CDialogTranslator idle(none);
  ASSERT_TRUE(idle.Install());
  QDialog dialog;
  dialog.setWindowTitle("Settings");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Settings");
}

}  // namespace
