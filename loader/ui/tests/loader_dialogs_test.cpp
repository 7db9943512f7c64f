// What only the loader's windows do: the progress window's percentage and cancel, the
// unattended dialog's refusal of a file it cannot load, and the recent-file list.
#include <gtest/gtest.h>

#include "loader/loader_settings.h"
#include "loader/mru_list.h"
#include "loader/ui/progress_dialog_child.h"
#include "loader/ui/progress_notify.h"
#include "loader/ui/unattended_upgrade_dlg.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "sim/testing/private_registry.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui/tests/support/test_application.h"

namespace {

class Environment : public PrivateRegistryEnvironment {
 public:
  Environment() : PrivateRegistryEnvironment("quorin-loader-dialogs") {}
  void SetUp() override {
    PrivateRegistryEnvironment::SetUp();
    application_.Make();
  }
  void TearDown() override {
    application_.Destroy();
    PrivateRegistryEnvironment::TearDown();
  }

 private:
  TestApplication application_{"loader_dialogs_test"};
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new Environment);

TEST(ProgressDialogChildTest, PercentageAndConfirmedCancel) {
  loader::CProgressDialogChild window(nullptr);
  window.SetRange(0, 100);
  EXPECT_EQ(window.PercentText(), "0%");
  window.SetPos(100);
  EXPECT_EQ(window.PercentText(), "100%");
  window.SetRange(10, 20);
  window.SetPos(15);
  EXPECT_EQ(window.PercentText(), "50%");

  auto prompts = std::make_shared<ScriptedPrompt>();
  PromptServiceScope scope(prompts);
  loader::CVevevidaDigitalNotify notify(window);
  notify.SetStatus(false, 2, "Erasing", 0xA0A0FF);
  EXPECT_FALSE(window.CancelEnabled());
  window.PressCancel();
  prompts->Answer({IDNO});
  EXPECT_NO_THROW(notify.SetProgress(5));  // No: the load goes on
  window.PressCancel();
  prompts->Answer({IDYES});
  EXPECT_THROW(notify.Step(), int);
  EXPECT_EQ(prompts->Asked().back().text, "Are you sure you want to cancel download?");
}

TEST(UnattendedUpgradeDlgTest, EmptyFileNameClosesWithCancelWithoutThePort) {
  auto prompts = std::make_shared<ScriptedPrompt>();
  PromptServiceScope scope(prompts);
  platform::SerialPort port;  // never opened: the dialog must not get to it
  LoaderUpgradeInfo info;
  info.portHandle = &port;
  info.fileName = "";
  loader::CUnattentedUpgradeDlg dialog(nullptr, info);
  EXPECT_EQ(dialog.exec(), IDCANCEL);
  ASSERT_EQ(prompts->AskedCount(), 1u);
  EXPECT_EQ(prompts->Asked()[0].text, "Invalid image file");
  EXPECT_EQ(prompts->Asked()[0].caption, "Error Upgrading Software");
}

TEST(MruListTest, SeventhFileDropsTheOldestAndTheListIsStored) {
  loader::MruList list;
  list.Load();  // nothing stored: capacity 6
  for (int i = 1; i <= 7; ++i) ASSERT_TRUE(list.Add("/codes/file" + std::to_string(i) + ".qcf"));
  EXPECT_FALSE(list.Add(std::string(256, 'x')));
  list.Add("/CODES/FILE5.QCF");  // the same file, moved up
  const auto names = list.NewestFirst();
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names.front(), "/CODES/FILE5.QCF");
  EXPECT_EQ(names.back(), "/codes/file2.qcf");
  list.Store();
  loader::MruList again;
  again.Load();
  EXPECT_EQ(again.NewestFirst(), names);
  std::string newest;
  platform::RegGetString(platform::HKEY_CURRENT_USER, loader::kMruKey, "Document1", &newest);
  EXPECT_EQ(newest, "/CODES/FILE5.QCF");
}

}  // namespace
