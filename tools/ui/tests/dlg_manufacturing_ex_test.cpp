// The manufacturing station dialog and the self-test dialog it opens, against the
// simulated instrument: a run started from the dialog shows its rows, its log and "Pass";
// the self-test dialog shows the module's record as rows, a failure in red, and nothing but
// its header when the record cannot be read. Pictures are left for a person to look at.
#include "tools/ui/dlg_manufacturing_ex.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <fstream>

#include "comm/target_data_services.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/boot_code_image.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/loader_registry.h"
#include "toolkit/code_file.h"
#include "toolkit/sys_settings.h"
#include "toolkit/tone_service.h"
#include "toolkit/ui/dialog_controls.h"
#include "tools/manufacturing_texts.h"
#include "tools/ui/dlg_self_test.h"

namespace {

namespace fs = std::filesystem;
constexpr int kComPort = 253;

class Tones : public ITonePlayer {
 public:
  void Play(std::uint32_t hz, std::uint32_t) override { played.push_back(hz); }
  std::vector<std::uint32_t> played;  // read after the worker has ended
};

// A profile of one performance point, the software at the simulator's version unless told,
// and no configuration.
std::string WriteProfile(const fs::path& dir, const std::string& version = "2010.0401") {
  fs::create_directories(dir);
  std::vector<std::uint8_t> image(64, 0x5A);
  const codefile::CodeRegion regions[] = {{0x3F6000, image}};
  codefile::WriteCodeFile(dir / "software.qcf", sim::BootCodeImage(),
                          codefile::BuildCodeBlock(regions), "Version = 4.10." + version + "\n",
                          codefile::ConfiguredKey());
  std::ofstream(dir / "station.qmi")
      << "[QuorinFeatures]\nPartNumber=QL-2000-A\n[QuorinSoftware]\nFile=software.qcf\n"
         "BaudRate=115200\n[PerformanceTest]\nRxDelay=10\nRxGain=3\nTxSignalDivisor="
         "2\nExpectedSigStrMin=40\n"
         "ExpectedSigStrMax=95\nA2dExpectedMin=200\n";
  return (dir / "station.qmi").string();
}

class DlgManufacturingExTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(link_.ConnectAndReadFiles()); }

  void Picture(QWidget* window, const char* name) {
    EXPECT_TRUE(
        window->grab().toImage().save(QString::fromStdString(TestArtifactPath(name).string())));
  }

  ConnectedInstrument link_{kComPort};
};

TEST_F(DlgManufacturingExTest, RunFromTheDialogPasses) {
  auto tones = std::make_shared<Tones>();
  const TonePlayerScope toneScope(tones);
  const fs::path folder =
      fs::temp_directory_path() / ("quorin-station-" + std::to_string(::getpid()));
  GetSysSettings().manufacturingIniFile = WriteProfile(folder);
  auto dialog = std::make_unique<CDlgManufacturingEx>(link_.Data());
  dialog->show();
  EXPECT_TRUE(GetTargetDataServices()->IsManufacturingDialogOpen());
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Quorin Manufacturing - Com253");
  EXPECT_EQ(FindControlAs<QLineEdit>(dialog.get(), CDlgManufacturingEx::kIdProfilePath)
                ->text()
                .toStdString(),
            GetSysSettings().manufacturingIniFile);
  EXPECT_EQ(dialog->StateText(), "Ready");

  auto* start = FindControlAs<QPushButton>(dialog.get(), CDlgManufacturingEx::kIdStartStop);
  start->click();
  EXPECT_EQ(start->text(), "Stop");
  EXPECT_EQ(dialog->StateText(), "Testing...");
  ASSERT_TRUE(
      link_.DrainUntil([&] { return dialog->StateText() == "Pass"; }, std::chrono::seconds(30)))
      << dialog->LogLines().join("\n").toStdString();
  dialog->Refresh();
  EXPECT_EQ(start->text(), "Start");
  EXPECT_EQ(dialog->RowText(kRowSoftware), "Skipped (already loaded)");
  EXPECT_EQ(dialog->RowText(kRowConfiguration), "No configuration in qmi file");
  EXPECT_EQ(dialog->RowColour(kRowConfiguration), QColor(255, 0, 0));
  EXPECT_EQ(dialog->RowText(kRowSelfTest), "Pass");
  EXPECT_EQ(dialog->RowColour(kRowSelfTest), QColor(0, 255, 0));
  EXPECT_TRUE(dialog->RowText(kRowPerformance).startsWith("Pass (Gain=3, TxDiv=2, SigStr="));
  EXPECT_EQ(dialog->LogLines().front(), "Loading configuration file");
  EXPECT_TRUE(dialog->LogLines().back().startsWith("Total time = "));
  EXPECT_EQ(
      FindControl(dialog.get(), CDlgManufacturingEx::kIdPartNumber)->property("text").toString(),
      "QL-2000-A");
  // The dialog's timer runs on Qt's own loop.
  ASSERT_TRUE(link_.DrainUntil([&] {
    QCoreApplication::processEvents();
    return dialog->RowText(kRowCommStatus) == "Ok";
  }));
  Picture(dialog.get(), "manufacturing_station.png");

  dialog->close();  // Quit: the worker ends, the dialog goes once the event loop runs
  EXPECT_EQ(dialog->Station().State(), StationState::kQuitting);
  dialog.reset();
  EXPECT_FALSE(GetTargetDataServices()->IsManufacturingDialogOpen());
  EXPECT_EQ(tones->played, (std::vector<std::uint32_t>{900}));
  fs::remove_all(folder);
}

TEST_F(DlgManufacturingExTest, SelfTestRecordsAsRows) {
  {
    CDlgSelfTest dialog;
    QTableWidget* grid = dialog.Grid();
    ASSERT_EQ(grid->rowCount(), 4 + 4 + 17);  // with the extended results
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "Comments");
    for (int row = 0; row < grid->rowCount(); ++row)
      EXPECT_EQ(grid->item(row, 1)->text(), "Pass") << row;
    EXPECT_EQ(grid->item(0, 0)->text(), "Sig Strength");
    EXPECT_EQ(grid->item(0, 4)->text(), "Sig Str = 78.0 (Expected Min = 20.0)");
    EXPECT_EQ(grid->item(8, 0)->text(), "PIO");
    EXPECT_EQ(grid->item(8, 2)->text(), "1");
    EXPECT_EQ(grid->item(8, 3)->text(), "GPIOF7");
    dialog.show();
    Picture(&dialog, "self_test_results.png");

    // The module fails its next test: Run Test shows the new record, the failure in red.
    sim::SelfTestOutcome failing;
    failing.flags |= 0x0001 | 0x0004;  // OTP memory, serial number mismatch
    link_.Instrument().SetSelfTestOutcome(failing);
    FindControlAs<QPushButton>(&dialog, 1192)->click();
    EXPECT_EQ(grid->item(1, 0)->text(), "OTP Memory");
    EXPECT_EQ(grid->item(1, 1)->text(), "Fail");
    EXPECT_EQ(grid->item(1, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(grid->item(3, 1)->text(), "Fail");
    EXPECT_EQ(grid->item(3, 4)->text(), "Serial Number Mismatch");
    EXPECT_NE(grid->item(0, 1)->foreground().color(), QColor(255, 0, 0));
  }
  // A record that cannot be read leaves the header alone.
  sim::SelfTestOutcome lost;
  lost.keepsRecord = false;
  link_.Instrument().SetSelfTestOutcome(lost);
  link_.Instrument().RemoveFile(3);
  link_.Data().SetRecord(3, nullptr);
  CDlgSelfTest dialog;
  EXPECT_EQ(dialog.Grid()->rowCount(), 0);
}

// The software step through the firmware loader: a newer file is loaded into the module
// (its boot loader runs once), an older one is left alone.
TEST_F(DlgManufacturingExTest, SoftwareIsBroughtToTheProfilesVersion) {
  ShareRegistryWithLoader();
  struct Case {
    const char* version;
    StationRow row;
    const char* line;
    int loads;
  };
  const Case cases[] = {
      {"2010.0402", {mfg_text::kPass, kRowPass}, nullptr, 1},
      {"2010.0331", {mfg_text::kSkippedNewer, kRowPass}, mfg_text::kNewerVersion, 0},
  };
  const fs::path folder =
      fs::temp_directory_path() / ("quorin-upgrade-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const int runsBefore = link_.Simulator().bootLoader().Recorded().runs;
    ManufacturingStation station(link_.Data());
    station.SetProfilePath(WriteProfile(folder, c.version));
    station.StartWorker();
    station.StartStop();
    ASSERT_TRUE(link_.DrainUntil(
        [&] {
          const StationState state = station.State();
          return state == StationState::kPassed || state == StationState::kFailed;
        },
        std::chrono::seconds(40)));
    const StationSnapshot view = station.Snapshot();
    station.Quit();
    EXPECT_EQ(view.state, StationState::kPassed) << ::testing::PrintToString(view.log);
    EXPECT_EQ(view.rows.at(kRowSoftware).text, c.row.text);
    EXPECT_EQ(view.rows.at(kRowSoftware).colour, c.row.colour);
    if (c.line) {
      EXPECT_NE(std::ranges::find(view.log, c.line), view.log.end());
    }
    EXPECT_EQ(link_.Simulator().bootLoader().Recorded().runs - runsBefore, c.loads);
  }
  fs::remove_all(folder);
}

}  // namespace
