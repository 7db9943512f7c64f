// The communication set-up as an operator uses it, in a program started with a port and a
// baud rate on its command line: what the pages show, what OK stores and what it refuses.
#include "comm/ui/dlg_comm_setup_sheet.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "comm/modbus_thread.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "sim/com_port_registration.h"
#include "sim/pty_simulator.h"
#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

constexpr int kComPort = 242;
constexpr int kCommandLineBaud = 115200;

// As the program does right after reading "-c242 -b115200", before any setting is read.
class CommandLineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetSysSettingsCommandLine(kComPort, kCommandLineBaud);
    InstallProgramStrings();
  }
};
::testing::Environment* const kCommandLine =
    ::testing::AddGlobalTestEnvironment(new CommandLineEnvironment);

std::optional<DWORD> Stored(const char* name) {
  DWORD value = 0;
  if (platform::RegGetDword(platform::HKEY_CURRENT_USER, SysSettingsKeyPath(), name, &value) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

class CommSetupSheetTest : public ::testing::Test {
 protected:
  CommSetupSheetTest() {
    EXPECT_EQ(sim::RegisterComPort(kComPort, simulator_.DevicePath()), ERROR_SUCCESS);
  }
  ~CommSetupSheetTest() override { sim::UnregisterComPort(kComPort); }

  template <typename T>
  static T* Find(QWidget* sheet, int id) {
    return FindControlAs<T>(sheet, id);
  }
  static void SetText(QWidget* sheet, int id, const QString& text) {
    Find<QLineEdit>(sheet, id)->setText(text);
  }

  // Runs `sheet` modally: `operate` acts as the operator, then OK is pressed; a sheet that
  // stays open after OK is cancelled. The sheet's result, and whether OK closed it.
  struct Outcome {
    int result = 0;
    bool closedByOk = false;
  };
  static Outcome RunOperated(CDlgCommSetupSheet& sheet, const std::function<void()>& operate) {
    Outcome outcome;
    QTimer::singleShot(0, &sheet, [&] {
      operate();
      Find<QPushButton>(&sheet, kIdOk)->click();
      outcome.closedByOk = !sheet.isVisible();
      if (!outcome.closedByOk) sheet.reject();
    });
    outcome.result = sheet.Run();
    return outcome;
  }

  sim::PtySimulator simulator_;
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_{prompts_};
};

TEST_F(CommSetupSheetTest, ListsThePortsWithTheirDevicesAndShowsTheSettingsInUse) {
  CDlgCommSetupSheet sheet;
  auto* ports = Find<QComboBox>(&sheet, CDlgCommSetupPage1::kPortList);
  ASSERT_GE(ports->count(), 2);
  EXPECT_EQ(ports->itemText(0).toStdString(), "<Auto>");
  EXPECT_EQ(ports->itemData(0).toInt(), kComPortAuto);
  const int ours = ports->findData(kComPort);
  ASSERT_GE(ours, 0);
  EXPECT_EQ(ports->itemText(ours).toStdString(), "COM242 (" + simulator_.DevicePath() + ")");
  // The command line's port is the one in use; its baud rate, none of the list's, is shown
  // as an extra item.
  EXPECT_EQ(ports->currentIndex(), ours);
  auto* bauds = Find<QComboBox>(&sheet, CDlgCommSetupPage1::kBaudList);
  QStringList texts;
  for (int i = 0; i < bauds->count(); ++i) texts << bauds->itemText(i);
  EXPECT_EQ(texts.join('|').toStdString(), "9600|19200 (Default)|38400|57600|115200");
  EXPECT_EQ(bauds->currentText().toStdString(), "115200");

  EXPECT_TRUE(Find<QRadioButton>(&sheet, CDlgCommSetupPage1::kAddressDefault)->isChecked());
  auto* address = Find<QLineEdit>(&sheet, CDlgCommSetupPage1::kAddressEdit);
  EXPECT_EQ(address->text(), "127");
  EXPECT_FALSE(address->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(&sheet, CDlgCommSetupPage2::kWaitWriteFileEdit)->text(),
            QString::number(GetSysSettings().comQuorinWaitWriteFile));
}

TEST_F(CommSetupSheetTest, StoresTheAddressTheOperatorChose) {
  {
    CDlgCommSetupSheet sheet;
    Outcome outcome = RunOperated(sheet, [&] {
      Find<QRadioButton>(&sheet, CDlgCommSetupPage1::kAddressOther)->click();
      EXPECT_TRUE(Find<QLineEdit>(&sheet, CDlgCommSetupPage1::kAddressEdit)->isEnabled());
      SetText(&sheet, CDlgCommSetupPage1::kAddressEdit, "5");
    });
    EXPECT_EQ(outcome.result, IDOK);
  }
  EXPECT_EQ(Stored("ComPortAddress"), 5u);
  EXPECT_EQ(GetSysSettings().comPortAddress, 5);
  EXPECT_EQ(GetSysSettings().comPortBaudRate, kCommandLineBaud) << "OK keeps the rate in use";
  {
    CDlgCommSetupSheet sheet;
    Outcome outcome = RunOperated(sheet, [&] {
      EXPECT_TRUE(Find<QRadioButton>(&sheet, CDlgCommSetupPage1::kAddressOther)->isChecked());
      Find<QRadioButton>(&sheet, CDlgCommSetupPage1::kAddressDefault)->click();
      EXPECT_EQ(Find<QLineEdit>(&sheet, CDlgCommSetupPage1::kAddressEdit)->text(), "127");
    });
    EXPECT_EQ(outcome.result, IDOK);
  }
  EXPECT_EQ(Stored("ComPortAddress"), 127u);
}

TEST_F(CommSetupSheetTest, RefusesTimeOutsOutsideTheirRangeAndKeepsTheirPage) {
  struct Case {
    const char* text;
    bool accepted;
  };
  for (const Case& c : {Case{"99", false}, Case{"5001", false}, Case{"1e3", false}, Case{"", false},
                        Case{"100", true}, Case{"5000", true}}) {
    SCOPED_TRACE(c.text);
    const std::size_t asked = prompts_->AskedCount();
    CDlgCommSetupSheet sheet;
    int pageAfterLeaving = -1;
    QWidget* focusAfterLeaving = nullptr;
    Outcome outcome = RunOperated(sheet, [&] {
      sheet.Pages()->setCurrentIndex(1);
      SetText(&sheet, CDlgCommSetupPage2::kWaitWriteFileEdit, c.text);
      sheet.Pages()->setCurrentIndex(0);  // leaving the page stores it, or refuses
      pageAfterLeaving = sheet.Pages()->currentIndex();
      focusAfterLeaving = sheet.focusWidget();
    });
    EXPECT_EQ(outcome.closedByOk, c.accepted);
    EXPECT_EQ(pageAfterLeaving, c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(Stored("ComQuorinWaitWriteFile"), static_cast<DWORD>(std::stoi(c.text)));
      EXPECT_EQ(prompts_->AskedCount(), asked);
    } else {
      // Once on leaving the page and once on OK.
      ASSERT_EQ(prompts_->AskedCount(), asked + 2);
      EXPECT_EQ(prompts_->Asked().back().text, "Please enter a whole number from 100 to 5000.");
      EXPECT_EQ(focusAfterLeaving, FindControl(&sheet, CDlgCommSetupPage2::kWaitWriteFileEdit));
    }
  }
}

TEST_F(CommSetupSheetTest, CancelAfterEditingBothPagesStoresNothing) {
  const int turnAround = GetSysSettings().comQuorinTurnAround;
  const std::string before = [] {
    std::string text;
    platform::ReadWholeFile(platform::Registry::FilePath(), text);
    return text;
  }();
  CDlgCommSetupSheet sheet;
  QTimer::singleShot(0, &sheet, [&] {
    Find<QComboBox>(&sheet, CDlgCommSetupPage1::kBaudList)->setCurrentIndex(0);
    Find<QRadioButton>(&sheet, CDlgCommSetupPage1::kAddressOther)->click();
    SetText(&sheet, CDlgCommSetupPage1::kAddressEdit, "9");
    sheet.Pages()->setCurrentIndex(1);
    SetText(&sheet, CDlgCommSetupPage2::kTurnAroundEdit, "50");
    Find<QPushButton>(&sheet, kIdCancel)->click();
  });
  EXPECT_EQ(sheet.Run(), IDCANCEL);
  std::string after;
  platform::ReadWholeFile(platform::Registry::FilePath(), after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(GetSysSettings().comQuorinTurnAround, turnAround);
}

TEST_F(CommSetupSheetTest, ASaveThatFailsIsSaidAndKeepsTheSheetOpen) {
  const std::filesystem::path registry = platform::Registry::FilePath();
  const int address = GetSysSettings().comPortAddress;
  CDlgCommSetupSheet sheet;
  Outcome outcome = RunOperated(sheet, [&] {
    Find<QRadioButton>(&sheet, CDlgCommSetupPage1::kAddressOther)->click();
    SetText(&sheet, CDlgCommSetupPage1::kAddressEdit, "9");
    platform::Registry::SetFilePath("/dev/null/registry.reg");  // no file can be made there
  });
  platform::Registry::SetFilePath(registry);
  EXPECT_FALSE(outcome.closedByOk);
  EXPECT_EQ(outcome.result, IDCANCEL);
  ASSERT_FALSE(prompts_->Asked().empty());
  EXPECT_EQ(prompts_->Asked().back().text, "Unable to write data");
  EXPECT_EQ(GetSysSettings().comPortAddress, address);
}

// Kept last: once the operator saves a port, it replaces the command line's for the run.
TEST_F(CommSetupSheetTest, KeepsTheCommandLinePortInMemoryUntilTheOperatorChoosesOne) {
  {
    CDlgCommSetupSheet sheet;
    RunOperated(sheet, [&] { SetText(&sheet, CDlgCommSetupPage1::kAddressEdit, "127"); });
  }
  EXPECT_FALSE(Stored("ComPort").has_value());
  EXPECT_FALSE(Stored("ComPortBaudRate").has_value());
  EXPECT_EQ(GetSysSettings().comPort, kComPort);
  EXPECT_EQ(GetSysSettings().comPortBaudRate, kCommandLineBaud);

  {
    CDlgCommSetupSheet sheet;
    RunOperated(sheet, [&] {
      auto* ports = Find<QComboBox>(&sheet, CDlgCommSetupPage1::kPortList);
      ports->setCurrentIndex(ports->findData(kComPortAuto));
      Find<QComboBox>(&sheet, CDlgCommSetupPage1::kBaudList)->setCurrentIndex(1);
    });
  }
  EXPECT_EQ(Stored("ComPort"), static_cast<DWORD>(kComPortAuto));
  EXPECT_EQ(Stored("ComPortBaudRate"), 19200u);
  EXPECT_EQ(GetSysSettings().comPort, kComPortAuto);
  EXPECT_EQ(GetSysSettings().comPortBaudRate, 19200);
}

TEST_F(CommSetupSheetTest, TheWorkerOffersTheSheetThroughTheInstalledRunner) {
  InstallCommSetupRunner();
  CModbusThread::CommSetupRunner runner = CModbusThread::SetCommSetupRunner({});
  ASSERT_TRUE(runner);
  QTimer::singleShot(0, [] {
    auto* sheet = qobject_cast<CDlgCommSetupSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
  });
  EXPECT_FALSE(runner());
}

}  // namespace
