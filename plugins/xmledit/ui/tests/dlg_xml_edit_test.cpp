/*
 * Drives the direct configuration editor through its real widgets, found by control id, and checks
 * what reaches the host. A host double forwards most calls to a real data set, but can substitute
 * the text shown, and it records each text handed back along with load and save counts. The dialog
 * tests prepare the host first, because the dialog reads the text while it is being constructed;
 * they then edit cells, change the selection or click buttons, and compare recorded texts and
 * section bytes. The last test goes through the exports of the built plug-in instead.
 */
#include "plugins/xmledit/ui/dlg_xml_edit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/hmi_section.h"
#include "config/quorin_hmi_data.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "sim/testing/private_registry.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

// Registered during static initialisation, so the environment is set up before the first test
// runs. GoogleTest owns the object; the variable exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("xmledit-test"));

// The host's data set with the program's default configuration; a test may give the
// editor another text to show, and sees every text handed back.
class HostData : public IQuorinHmiData {
 public:
  enum class Contents : bool { kEmpty = false, kDefaults = true };
  explicit HostData(Contents contents = Contents::kDefaults) {
    if (contents == Contents::kDefaults) real_.LoadDefaultConfig();
  }

  void IsManufacturingSupport(std::uint8_t* enabled) override {
    real_.IsManufacturingSupport(enabled);
  }
  bool CanEditData(HmiParentWindow owner) override { return real_.CanEditData(owner); }
  const UnitInfo* GetUnitInfo() override { return real_.GetUnitInfo(); }
  bool SaveToFile() override {
    ++saves;
    return true;
  }
  // Loading reads no file: it counts the call and, when a test has set nextLoadText, makes that
  // the text the next GetXmlText returns.
  bool LoadFromFile(const char*) override {
    ++loads;
    if (!nextLoadText.empty()) shownText = nextLoadText;
    return true;
  }
  // The returned pointer belongs to shownText or to the real data set, so a test that needs the
  // text later copies it into a std::string first.
  const char* GetXmlText() override {
    return shownText.empty() ? real_.GetXmlText() : shownText.c_str();
  }
  // The text is recorded before it is passed on. With a substitute text the real data set is left
  // alone, so a small test document never replaces its sections, and GetXmlText goes on returning
  // the substitute after OK.
  bool LoadXmlText(const char* text) override {
    handed.emplace_back(text);
    return shownText.empty() ? real_.LoadXmlText(text) : true;
  }
  void SetSection(FlashFileRecord* record, SectionCheck check) override {
    real_.SetSection(record, check);
  }
  FlashFileRecord* FindSection(int fileId) override { return real_.FindSection(fileId); }
  FlashFileRecord* CreateSection(int fileId, std::size_t size, int version) override {
    return real_.CreateSection(fileId, size, version);
  }
  bool WriteRegister(int index, std::uint16_t value) override {
    return real_.WriteRegister(index, value);
  }

  // Copies the section's bytes behind the record header, so that a result taken before an edit
  // stays comparable afterwards. The length is kept in 16-bit words, hence the factor 2: 28 words
  // give 56 bytes. A missing section gives an empty vector.
  std::vector<std::uint8_t> Payload(int fileId) {
    FlashFileRecord* record = FindSection(fileId);
    if (!record) return {};
    const std::uint8_t* payload = record->Data() + kFileRecordHeaderBytes;
    return {payload, payload + 2u * record->LengthWords()};
  }

  CQuorinHmiData real_;
  std::string shownText;
  std::string nextLoadText;
  std::vector<std::string> handed;
  int loads = 0;
  int saves = 0;
};

QTreeWidget* Tree(QWidget* d) { return FindControlAs<QTreeWidget>(d, kXmlEditTreeId); }
QTableWidget* List(QWidget* d) { return FindControlAs<QTableWidget>(d, kXmlEditListId); }
QPushButton* Button(QWidget* d, int id) { return FindControlAs<QPushButton>(d, id); }

std::vector<std::string> TopLevelNames(QTreeWidget* tree) {
  std::vector<std::string> names;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    names.push_back(tree->topLevelItem(i)->text(0).toStdString());
  return names;
}

// Without the recursive flag findItems looks at top-level items only, so a nested group of the
// same name is not found.
QTreeWidgetItem* TopLevel(QTreeWidget* tree, const char* name) {
  auto found = tree->findItems(name, Qt::MatchExactly);
  return found.empty() ? nullptr : found.front();
}

int RowOf(QTableWidget* list, const char* name) {
  for (int r = 0; r < list->rowCount(); ++r)
    if (list->item(r, 0)->text() == name) return r;
  return -1;
}

// Runs `act` on the next message box once it is up (closing it when `act` does not).
void WhenMessageBox(std::function<void(QMessageBox*)> act) {
  // Call this before the step that opens the box: that step blocks in the box's own event loop,
  // and the timer fires inside it. The count is shared through a pointer because the lambda's
  // copies are const. At 10 ms a try, the timer gives up after about 3 seconds.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box && ++*tries < 300) return;
    // Stopped before act runs, so an event loop started by act cannot trigger it a second time.
    // The timer has no parent and is still emitting its signal, so it is freed through
    // deleteLater.
    timer->stop();
    timer->deleteLater();
    if (box) {
      act(box);
      box->accept();
    }
  });
  timer->start(10);
}

// Types a value into the value cell with the list's own editor, left open.
void TypeInto(QTableWidget* list, int row, const QString& text) {
  list->setCurrentCell(row, 1);
  list->editItem(list->item(row, 1));
  // The open editor is a QLineEdit child of the viewport. Its text is not yet in the table item,
  // which is the state the caller wants. A failed assertion here leaves only this helper, not the
  // calling test.
  auto editors = list->viewport()->findChildren<QLineEdit*>();
  ASSERT_FALSE(editors.empty());
  editors.front()->setText(text);
}

TEST(DlgXmlEditTest, AnEditedLeafChangesExactlyThatFieldAfterOk) {
  HostData host;
  const std::vector<std::uint8_t> before = host.Payload(10);
  ASSERT_FALSE(before.empty());
  const std::string original = host.GetXmlText();

  CDlgXmlEdit dialog(&host);
  QTreeWidget* tree = Tree(&dialog);
  const auto names = TopLevelNames(tree);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names.front(), "SystemParameters");
  EXPECT_EQ(names.back(), "Linearization Table");
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  QTableWidget* list = List(&dialog);
  const int row = RowOf(list, "RxBufSize");
  ASSERT_GE(row, 0);
  EXPECT_EQ(list->item(row, 1)->text(), "1000");
  EXPECT_EQ(FindControlAs<QLabel>(&dialog, kXmlEditTitleId)->text(), "SystemParameters");

  // Selecting a row shows its help.
  const int helped = RowOf(list, "CentroidMode");
  list->setCurrentCell(helped, 0);
  EXPECT_EQ(FindControlAs<QLabel>(&dialog, kXmlEditHelpId)->text(),
            "0-Geometric, 1-Gravity, 2=Average");

  // The item still holds 1000 at this point; the dialog has to close the open editor itself before
  // it compares the row with the value shown.
  TypeInto(list, row, "1234");  // still being edited when OK is pressed
  Button(&dialog, kIdOk)->click();
  EXPECT_EQ(dialog.result(), kIdOk);
  ASSERT_EQ(host.handed.size(), 1u);

  // What the section holds is what the host makes of the text with only that value changed.
  HostData expected;
  // The expected sections are built without the editor: the original text with one field replaced
  // is loaded into a second data set. Any other value the dialog altered or lost would show up as
  // a difference.
  std::string edited = original;
  const std::string field = "<RxBufSize>1000</RxBufSize>";
  ASSERT_NE(edited.find(field), std::string::npos);
  edited.replace(edited.find(field), field.size(), "<RxBufSize>1234</RxBufSize>");
  expected.real_.LoadXmlText(edited.c_str());
  // Guards the loop below, which would also pass if neither data set had taken the new value.
  EXPECT_NE(host.Payload(10), before);
  for (int id : {4, 5, 6, 7, 9, 10, 19}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(host.Payload(id), expected.Payload(id));
  }
}

TEST(DlgXmlEditTest, CancelChangesNothingAndOkHandsOverEditsOfEarlierGroups) {
  // Both runs make the same edit and the same selection changes; only the closing button differs,
  // so the difference in the host comes from that button alone.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    HostData host;
    const std::string original = host.GetXmlText();
    CDlgXmlEdit dialog(&host);
    QTableWidget* list = List(&dialog);
    list->item(RowOf(list, "RxBufSize"), 1)->setText("777");
    QTreeWidget* tree = Tree(&dialog);
    tree->setCurrentItem(TopLevel(tree, "SystemConfiguration"));  // written into the document
    EXPECT_EQ(FindControlAs<QLabel>(&dialog, kXmlEditTitleId)->text(), "SystemConfiguration");
    // Closing from the read-only view shows that OK hands over the document even when the group
    // that was edited is no longer selected.
    tree->setCurrentItem(TopLevel(tree, "Linearization Table"));
    EXPECT_EQ(FindControlAs<QLabel>(&dialog, kXmlEditTitleId)->text(),
              "Linearization Table (Read Only)");
    Button(&dialog, ok ? kIdOk : kIdCancel)->click();
    if (!ok) {
      EXPECT_TRUE(host.handed.empty());
      EXPECT_EQ(host.GetXmlText(), original);
    } else {
      ASSERT_EQ(host.handed.size(), 1u);
      EXPECT_NE(host.handed[0].find("<RxBufSize>777</RxBufSize>"), std::string::npos);
      EXPECT_NE(std::string(host.GetXmlText()).find("<RxBufSize>777</RxBufSize>"),
                std::string::npos);
    }
  }
}

TEST(DlgXmlEditTest, LongValuesSurviveViewingAndOnlyChangedRowsAreWritten) {
  HostData host;
  const std::string longValue(300, 'L');
  host.shownText =
      "<OruLinkCfgFile Version=\"53\"><Notes><Long>" + longValue +
      "</Long><Short>1</Short><Empty/></Notes><Other><x>2</x></Other></OruLinkCfgFile>";
  CDlgXmlEdit dialog(&host);
  QTableWidget* list = List(&dialog);
  EXPECT_EQ(list->item(RowOf(list, "Long"), 1)->text().toStdString(), longValue);
  // This leaf has no text node to overwrite, so writing it back has to create one.
  list->item(RowOf(list, "Empty"), 1)->setText("filled");
  // Leaving the group writes its changed row into the document, and returning reads the rows from
  // there again. The commit that follows must then keep both the long value and the filled one.
  Tree(&dialog)->setCurrentItem(Tree(&dialog)->topLevelItem(1));
  Tree(&dialog)->setCurrentItem(Tree(&dialog)->topLevelItem(0));  // viewed again
  ASSERT_TRUE(dialog.CommitEdits());
  ASSERT_EQ(host.handed.size(), 1u);
  // The input had no white space between elements; the line breaks and tabs come from serialising.
  // The long value and the untouched 1 must come back unaltered.
  EXPECT_EQ(host.handed[0],
            "<OruLinkCfgFile Version=\"53\">\n\t<Notes>\n\t\t<Long>" + longValue +
                "</Long>\n\t\t<Short>1</Short>\n\t\t<Empty>filled</Empty>\n\t</Notes>\n\t<Other>\n"
                "\t\t<x>2</x>\n\t</Other>\n</OruLinkCfgFile>\n");
}

TEST(DlgXmlEditTest, ADamagedTextIsShownAsInvalid) {
  HostData host;
  host.shownText = "<OruLinkCfgFile><Open>";
  std::string shown;
  // Armed before the dialog is constructed, because the constructor loads the text and shows the
  // message box itself.
  WhenMessageBox([&](QMessageBox* box) { shown = box->text().toStdString(); });
  CDlgXmlEdit dialog(&host);
  EXPECT_EQ(shown, "Invalid XML file");
  // Not even the linearization item is added when the text does not parse.
  EXPECT_EQ(Tree(&dialog)->topLevelItemCount(), 0);
  EXPECT_TRUE(dialog.CommitEdits());  // nothing to hand over
  EXPECT_TRUE(host.handed.empty());

  // Load... reads the host's text again; Save... commits first.
  host.nextLoadText = "<OruLinkCfgFile><G><a>1</a></G></OruLinkCfgFile>";
  Button(&dialog, kXmlEditLoadId)->click();
  EXPECT_EQ(host.loads, 1);
  EXPECT_EQ(TopLevelNames(Tree(&dialog)), (std::vector<std::string>{"G", "Linearization Table"}));
  // Nothing has been handed over until now, so the single recorded text comes from the commit that
  // Save... performs before saving.
  Button(&dialog, kXmlEditSaveId)->click();
  EXPECT_EQ(host.handed.size(), 1u);
  EXPECT_EQ(host.saves, 1);
}

TEST(DlgXmlEditTest, TheLinearizationViewShowsSectionElevenAndWritesNothing) {
  HostData host;
  host.shownText = "<OruLinkCfgFile><G><a>1</a></G></OruLinkCfgFile>";
  // The 92 bytes are a 76-byte fixed part plus two points of 8 bytes each.
  FlashFileRecord* record = host.CreateSection(11, 92, 1);
  ASSERT_NE(record, nullptr);
  std::uint8_t* payload = record->Data() + kFileRecordHeaderBytes;
  std::memcpy(payload, "gal/min", 7);
  // Low byte of the point count; with the high byte zero it reads as 2.
  payload[64] = 2;
  const float values[] = {1.0f /*travel*/, 2.0f /*coef*/, 0.5f, 10.0f, 1.5f, 20.0f};
  std::memcpy(payload + 68, values, sizeof values);

  CDlgXmlEdit dialog(&host);
  QTableWidget* list = List(&dialog);
  list->item(0, 1)->setText("5");  // a = 5, kept
  QTreeWidget* tree = Tree(&dialog);
  tree->setCurrentItem(TopLevel(tree, "Linearization Table"));
  // Three fixed rows and one for each of the two points.
  ASSERT_EQ(list->rowCount(), 5);
  std::vector<std::string> shown;
  for (int r = 0; r < list->rowCount(); ++r)
    shown.push_back(list->item(r, 0)->text().toStdString() + "=" +
                    list->item(r, 1)->text().toStdString());
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Units=gal/min", "UnitCoef=2", "TravelTime=1.0000",
                                      "Point #1=0.5000, 10.0000", "Point #2=1.5000, 20.0000"}));
  // The view's cells can still be changed from code, so this checks that the commit ignores them:
  // the handed text holds only the earlier edit, and section 11 keeps its unit name.
  list->item(0, 1)->setText("changed");
  ASSERT_TRUE(dialog.CommitEdits());
  ASSERT_EQ(host.handed.size(), 1u);
  EXPECT_EQ(host.handed[0], "<OruLinkCfgFile>\n\t<G>\n\t\t<a>5</a>\n\t</G>\n</OruLinkCfgFile>\n");
  EXPECT_EQ(std::memcmp(host.FindSection(11)->Data() + kFileRecordHeaderBytes, "gal/min", 7), 0);
}

TEST(DlgXmlEditTest, ThePluginsExports) {
  platform::Module plugin;
  ASSERT_EQ(plugin.Load(platform::ProgramDir() / "QuorinHmiXmlEdit.so"), ERROR_SUCCESS)
      << plugin.ErrorText();
  auto* getInfo = plugin.Function<QuorinHmiGetInfoFunction>(kQuorinHmiGetInfoExport);
  auto* config = plugin.Function<QuorinHmiConfigFunction>(kQuorinHmiConfigExport);
  ASSERT_NE(getInfo, nullptr);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(plugin.Function<QuorinHmiWizardFunction>(kQuorinHmiWizardExport), nullptr);

  HmiPluginInfo info{};
  EXPECT_EQ(getInfo(0, nullptr), static_cast<std::int32_t>(E_INVALIDARG));
  // Index 1 is past the plug-in's only editor, and the return value 1 tells the caller so.
  EXPECT_EQ(getInfo(1, &info), 1);
  ASSERT_EQ(getInfo(0, &info), 0);
  EXPECT_STREQ(info.name, "Direct Module File Editor (Advanced)");
  EXPECT_STREQ(info.description, "Blah blah....");
  EXPECT_EQ(info.wizardName, nullptr);
  EXPECT_EQ(info.id, kDirectFileEditorId);

  HostData host;
  EXPECT_EQ(config(1, nullptr, &host), static_cast<std::int32_t>(E_INVALIDARG));
  EXPECT_EQ(config(0, nullptr, nullptr), static_cast<std::int32_t>(E_INVALIDARG));

  // A configuration without groups, in a data set without sections: OK hands nothing over
  // and leaves sections 10, 6 and 4; Cancel leaves nothing.
  auto press = [](int id) {
    // The config export blocks until its dialog closes, so the click is scheduled beforehand and
    // runs inside the dialog's event loop.
    QTimer::singleShot(50, [id] {
      if (QWidget* modal = QApplication::activeModalWidget()) Button(modal, id)->click();
    });
  };
  HostData bare(HostData::Contents::kEmpty);
  // The root's only child is a leaf, so the tree has no group and the document has no element
  // path.
  bare.shownText = "<OruLinkCfgFile><Leaf>1</Leaf></OruLinkCfgFile>";
  ASSERT_EQ(bare.FindSection(10), nullptr);
  // Cancel has to come first: both calls use the same data set, and OK leaves sections behind that
  // would spoil the check for none.
  press(kIdCancel);
  EXPECT_EQ(config(0, nullptr, &bare), 1);
  EXPECT_EQ(bare.FindSection(10), nullptr);
  press(kIdOk);
  EXPECT_EQ(config(0, nullptr, &bare), 0);
  EXPECT_TRUE(bare.handed.empty());
  // The newly created sections must have their full size and hold only zeros.
  for (auto [id, size] : {std::pair{10, 56u}, {6, 160u}, {4, 40u}}) {
    SCOPED_TRACE(id);
    std::vector<std::uint8_t> payload = bare.Payload(id);
    EXPECT_EQ(payload.size(), size);
    EXPECT_EQ(payload, std::vector<std::uint8_t>(size, 0));
  }
  EXPECT_EQ(bare.FindSection(4)->Version(), 2);
}

}  // namespace
