// File dialogs: the '|' filters as Qt name filters, the remembered folders under "SetDir"
// in the settings store, and a driven dialog that opens where the last one was left.
#include "toolkit/ui/file_dialog_zm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry.h"
#include "support/control_test_dialog.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/zm_set_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks the conversion of '|' filters against a table, then drives real modal dialogs against a
// settings file in a temporary folder tree. The fixture points the registry at that file and
// empties the current dialog folder, so a test starts with nothing remembered. From there a
// CZmSetDir sets the current folder, a dialog takes it over when it is built, an accepted file
// moves it, and the destructor of a CZmSetDir made with kRemember stores it. The inner scopes are
// therefore steps of the tests: closing one is the save.
TEST(FileFilter, BarSeparatedFiltersBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  // Descriptions and patterns alternate between the bars. The pattern replaces a bracketed one
  // already in the description, ';' becomes the blank that Qt separates patterns with, and "*.*"
  // becomes "*", which in Qt also matches names without a dot.
  const Case cases[] = {
      {"PID Configuration File (*.csv)|*.csv|All Files (*.*)|*.*|",
       {"PID Configuration File (*.csv)", "All Files (*)"}},
      {"Configuration Files (*.qfd;*.xml)|*.qfd;*.xml|", {"Configuration Files (*.qfd *.xml)"}},
      {"Code Files|*.qcf", {"Code Files (*.qcf)"}},  // no closing bar
      {"|*.hex|", {"*.hex"}},
      {"Text|*.txt|Lonely description|", {"Text (*.txt)"}},
      {"Broken||Text|*.txt|", {}},  // a description without a pattern ends the list
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertFileFilter(c.filter), c.expected) << c.filter;
}

class RememberedFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test runs side by side out of each other's folders.
    root_ =
        fs::temp_directory_path() / ("quorin_set_dir_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    platform::Registry::SetFilePath(root_ / "registry.reg");
    // The current dialog folder outlives the objects of a test, so what an earlier test left is
    // cleared here.
    SetCurrentDialogFolder("");
    startFolder_ = fs::current_path();
  }
  void TearDown() override {
    EXPECT_EQ(fs::current_path(), startFolder_) << "the process's folder is never changed";
    fs::remove_all(root_);
  }

  std::string Folder(const char* name) const { return (root_ / name).string(); }

  // The stored value itself, where the Win32 program kept it.
  std::string StoredValue(const char* name) const {
    // The result of the read is not looked at: a value that was not stored comes back as an empty
    // text, which the LoggingFileDir check relies on.
    std::string value;
    platform::RegGetString(platform::HKEY_CURRENT_USER, SysSettingsKeyPath() + "\\SetDir", name,
                           &value);
    return value;
  }

  fs::path root_;
  fs::path startFolder_;
};

TEST_F(RememberedFolderTest, FoldersAreLoadedDefaultedAndSavedOnDestroy) {
  SetCurrentDialogFolder(Folder("second"));
  { CZmSetDir never("ConfigFilesDir", FolderMemory::kForget); }
  EXPECT_EQ(CurrentDialogFolder(), Folder("second")) << "nothing remembered, no default";

  {
    // Nothing is stored yet, so the default applies. What gets stored at the end of the scope is
    // the folder current at that moment, "second", not the one set here.
    CZmSetDir withDefault("ConfigFilesDir", FolderMemory::kRemember, Folder("first").c_str());
    EXPECT_EQ(CurrentDialogFolder(), Folder("first"));
    SetCurrentDialogFolder(Folder("second"));  // as the dialog does when a file is chosen
  }
  EXPECT_EQ(StoredValue("ConfigFilesDir"), Folder("second"));

  SetCurrentDialogFolder("");
  {
    // The lower-case name finds the value stored as "ConfigFilesDir", so value names are matched
    // without regard to case.
    CZmSetDir again("configfilesdir", FolderMemory::kForget, Folder("first").c_str());
    EXPECT_EQ(CurrentDialogFolder(), Folder("second")) << "remembered wins over the default";
  }

  // A value name that is not saved on destroy, and a remembered folder that is gone.
  { CZmSetDir logging("LoggingFileDir", FolderMemory::kForget); }
  EXPECT_EQ(StoredValue("LoggingFileDir"), "");
  // SaveFolder accepts a folder that is not on disk; SetUp creates just "first" and "second".
  ASSERT_TRUE(CZmSetDir::SaveFolder("SnapshotExport", Folder("gone")));
  SetCurrentDialogFolder(Folder("first"));
  { CZmSetDir gone("SnapshotExport", FolderMemory::kForget, Folder("second").c_str()); }
  // A remembered folder that is gone does not fall back to the default "second": the current
  // folder stays.
  EXPECT_EQ(CurrentDialogFolder(), Folder("first"));
}

// Chooses `file` in the modal file dialog that is about to open.
void ChooseFileWhenOpen(const std::string& file) {
  // Queued before DoModal and run by the dialog's own event loop, when there is an active modal
  // widget to find. The path is captured by value because this function has returned by then.
  QTimer::singleShot(0, [file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(file));
    // accept is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's version.
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as OK runs it
  });
}

TEST_F(RememberedFolderTest, TheNextDialogOpensWhereTheLastFileWasChosen) {
  const std::string chosen = (root_ / "second" / "pump.csv").string();
  // OFN_FILEMUSTEXIST needs the file on disk; the temporary stream closes it at the end of this
  // statement.
  std::ofstream(chosen) << "1,2\n";
  {
    CZmSetDir folder("ConfigFilesDir", FolderMemory::kRemember, Folder("first").c_str());
    CFileDialogZm dialog(FileDialogKind::kOpen, ".csv", nullptr,
                         OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                         "PID Configuration File (*.csv)|*.csv|All Files (*.*)|*.*|");
    // Qt's own dialog is a widget that the timer can find and drive.
    dialog.Dialog()->setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.Dialog()->directory().absolutePath().toStdString(), Folder("first"));
    ChooseFileWhenOpen(chosen);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), chosen);
    EXPECT_EQ(dialog.GetFileName(), "pump.csv");
    EXPECT_EQ(dialog.GetFileExt(), "csv");
  }
  EXPECT_EQ(StoredValue("ConfigFilesDir"), Folder("second"));

  // Emptied so that "second" can come from the stored value alone.
  SetCurrentDialogFolder("");
  CZmSetDir folder("ConfigFilesDir", FolderMemory::kRemember);
  CFileDialogZm save(FileDialogKind::kSave, "csv", "new.csv");
  save.Dialog()->setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(save.Dialog()->directory().absolutePath().toStdString(), Folder("second"));
  // Closing the dialog counts as Cancel, and the proposed name "new.csv" must not come back as a
  // path.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  EXPECT_EQ(save.GetPathName(), "");
}

TEST_F(RememberedFolderTest, NoChangeDirLeavesTheDialogFolder) {
  const std::string chosen = (root_ / "second" / "a.txt").string();
  std::ofstream(chosen) << "x";
  SetCurrentDialogFolder(Folder("first"));
  CFileDialogZm dialog(FileDialogKind::kOpen, nullptr, nullptr, OFN_NOCHANGEDIR);
  dialog.Dialog()->setOption(QFileDialog::DontUseNativeDialog);
  ChooseFileWhenOpen(chosen);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The file came from "second", yet the flag keeps the folder where it was.
  EXPECT_EQ(CurrentDialogFolder(), Folder("first"));
}

}  // namespace
