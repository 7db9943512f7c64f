// What only the loader's windows do: the progress window's percentage and cancel, the
// unattended dialog's refusal of a file it cannot load, and the recent-file list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "loader/host_port.h"
#include "loader/loader_settings.h"
#include "loader/mru_list.h"
#include "loader/ui/main_dlg.h"
#include "loader/ui/progress_dialog_child.h"
#include "loader/ui/progress_notify.h"
#include "loader/ui/unattended_upgrade_dlg.h"
#include "loader/unit_query.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "sim/boot_code_image.h"
#include "sim/pty_simulator.h"
#include "sim/testing/private_registry.h"
#include "toolkit/code_file.h"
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
  notify.SetStatus(CancelButton::kDisabled, 2, "Erasing", 0xA0A0FF);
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

namespace {

// The host's side of an interactive load: it brings the unit into its boot loader with its
// own query and waits for the application as the program does.
class HostCallback final : public QLL::IQuorinLoaderUtilCallback {
 public:
  explicit HostCallback(platform::SerialPort& port) : port_(port) {}
  int StartBootLoader() override {
    loader::UnitQuery query(port_);
    return query.EnterBootLoader(1) ? 1 : 0;
  }
  int WaitForApplication(QLL::IQuorinLoaderStartApplicationCallback* callback) override {
    ++waits;
    for (int i = 0; i < 100; ++i) {
      if (!callback->ContinueWaiting()) return 0;
      loader::UnitQuery query(port_);
      std::uint32_t error = 0;
      if (query.ReadUnitInfo(1, &error)) return 1;
    }
    return 0;
  }
  int waits = 0;

 private:
  platform::SerialPort& port_;
};

TEST(MainDlgTest, UpdateLoadsTheChosenFileAndWaitsForTheApplication) {
  auto prompts = std::make_shared<ScriptedPrompt>(IDYES);
  PromptServiceScope scope(prompts);
  sim::SimulatorOptions options;
  options.baudRate = 38400;
  sim::PtySimulator simulator({}, options);
  platform::SerialPort port;
  ASSERT_EQ(port.Open(simulator.DevicePath()), ERROR_SUCCESS);
  platform::SerialLineSettings line;
  line.baudRate = 38400;
  port.Configure(line);
  platform::HKEY key = nullptr;
  platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, loader::kLoaderKey, 0,
                           platform::KEY_ALL_ACCESS, &key);
  const DWORD shortErase = 1, baud = 57600;
  platform::RegSetValueEx(key, "PrgEraseTimeout", platform::REG_DWORD, &shortErase,
                          sizeof shortErase);
  platform::RegSetValueEx(key, "BaudRate", platform::REG_DWORD, &baud, sizeof baud);
  platform::RegCloseKey(key);
  loader::SetHostPort(&port);
  loader::ReloadSysCfg();

  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i ^ 0x5A);
  const codefile::CodeRegion regions[] = {{0x3F0000, bytes}};
  const auto path = PrivateRegistryEnvironment::Dir() / "interactive.qcf";
  codefile::WriteCodeFile(path, sim::BootCodeImage(), codefile::BuildCodeBlock(regions),
                          "Version = 4.10.2010.0401\n", codefile::ConfiguredKey());

  HostCallback host(port);
  LoaderUpgradeInfo info;
  info.portHandle = &port;
  info.unitVersion = 2010u << 16 | 401u;
  info.hostCallback = &host;
  loader::CMainDlg dialog(nullptr, info);
  EXPECT_EQ(dialog.quit_->text(), "Cancel");
  ASSERT_TRUE(dialog.ShowFile(path.string(), loader::CMainDlg::RecentFiles::kAdd));
  EXPECT_TRUE(dialog.update_->isEnabled());
  EXPECT_EQ(dialog.description_->text(), "Version = 4.10.2010.0401\n");
  dialog.OnUpdate();

  EXPECT_EQ(prompts->AskedCount(), 0u) << prompts->Asked().front().text;
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(dialog.result(), IDCANCEL);  // the loader dialog always closes so
  const auto words = simulator.instrument().Flash().Read(0x3F0000, bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    ASSERT_EQ(words[i], bytes[2 * i] | bytes[2 * i + 1] << 8) << i;
  EXPECT_EQ(port.BaudRate(), 38400u);
  loader::SetHostPort(nullptr);
}

TEST(MainDlgTest, ReadBackQuestionForNewerUnits) {
  auto prompts = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope scope(prompts);
  LoaderUpgradeInfo info;
  info.unitVersion = kReadBackLastVersion;
  loader::CMainDlg dialog(nullptr, info);
  EXPECT_FALSE(dialog.readBack_->isChecked());
  dialog.readBack_->click();  // checked, then the question, answered No
  EXPECT_FALSE(dialog.readBack_->isChecked());
  ASSERT_EQ(prompts->AskedCount(), 1u);
  EXPECT_EQ(prompts->Asked()[0].caption, "Warning");
}

}  // namespace
