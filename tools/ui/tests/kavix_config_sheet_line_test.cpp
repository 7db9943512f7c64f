// The Kavix wizard against the simulated instrument: which firmware may open it, switching
// Kavix off on page 1 writes the record once, the instructions, the run on page 3 drives the
// instrument's output and Back gives it back, and whole runs (the simulator's fast history)
// end in the record that Finish downloads, attended and unattended. Pictures of the pages
// are left for a person to look at.
#include "tools/ui/kavix_config_sheet.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/ole_date.h"
#include "platform/byte_codec.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/file_store.h"
#include "sim/testing/connected_instrument.h"
#include "toolkit/quorin_status_bar_overide.h"
#include "toolkit/ui/rich_edit_dialog.h"
#include "toolkit/ui/zm_set_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 252;

sim::InstrumentConfig Firmware(std::uint16_t year, std::uint16_t monthDay) {
  sim::InstrumentConfig config;
  config.unit.firmwareYear = year;
  config.unit.firmwareMonthDay = monthDay;
  return config;
}

void Picture(QWidget& widget, const char* name) {
  QCoreApplication::processEvents();  // the run's texts arrive as queued calls
  EXPECT_TRUE(
      widget.grab().toImage().save(QString::fromStdString(TestArtifactPath(name).string())));
}

std::string ThrownText(CTargetDataMgr& data) {
  try {
    CKavixConfigSheet sheet(data, CKavixConfigSheet::Mode::kInteractive);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

TEST(KavixConfigSheetLineTest, FirmwareFrom2008_0524OpensTheWizard) {
  {
    CTargetDataMgr idle;
    EXPECT_EQ(ThrownText(idle), kKavixNoUnitText);
  }
  {
    ConnectedInstrument link(kComPort, Firmware(2008, 523));
    ASSERT_TRUE(link.Identify());
    EXPECT_EQ(ThrownText(link.Data()), kKavixOldFirmwareText);
  }
  ConnectedInstrument link(kComPort, Firmware(2008, 524));
  ASSERT_TRUE(link.Identify());
  EXPECT_EQ(ThrownText(link.Data()), "");
  CKavixConfigSheet sheet(link.Data(), CKavixConfigSheet::Mode::kInteractive);
  EXPECT_EQ(StatusBarOverrideText(), "Kavix Init");
}

class KavixWizardTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(link_.ConnectAndReadFiles()); }
  ConnectedInstrument link_{kComPort, {}, {.promptAnswer = IDYES}};
};

TEST_F(KavixWizardTest, UntickingKavixWritesTheRecordOnceAndEndsTheWizard) {
  // A record with Kavix on, as a run would have left it.
  std::vector<KavixRunPoint> points;
  for (int i = 0; i < 8; ++i)
    points.push_back({static_cast<std::uint16_t>(32 * (i + 1)), 10.0 * (i + 1)});
  const KavixInitRecord record = KavixInitRecord::FromPoints(points, CurrentOleDate());
  {
    CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
    ASSERT_TRUE(sheet.Download(record));
  }
  // The download reads the file back into the data object.
  ASSERT_TRUE(link_.DrainUntil([&] {
    const FlashFileRecordPtr cached = link_.Data().KavixCfgRecord();
    return cached &&
           KavixInitRecord(std::span<const std::uint8_t>(FileRecordPayload(cached.get()),
                                                         FileRecordPayloadBytes(cached.get())))
                   .PointCount() == 8;
  }));

  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
  sheet.resize(600, 460);
  sheet.show();
  auto* page = static_cast<CKavixConfigPage1*>(sheet.currentPage());
  ASSERT_TRUE(page->EnableBox()->isEnabled());
  EXPECT_TRUE(page->EnableBox()->isChecked());
  EXPECT_EQ(page->nextId(), 1);
  Picture(sheet, "kavix_wizard_page1.png");

  link_.Simulator().ClearTraffic();
  page->EnableBox()->click();
  int fileWrites = 0;
  for (const sim::TrafficRecord& exchange : link_.Simulator().Traffic())
    if (exchange.request.size() > 2 && exchange.request[1] == 0x66 && exchange.request[2] == 0x02)
      ++fileWrites;
  EXPECT_EQ(fileWrites, 1);
  const std::optional<sim::RecordBytes> stored = link_.Instrument().File(kKavixFileId);
  ASSERT_TRUE(stored);
  const FlashFileRecordPtr written = FileRecordFromBytes(*stored);
  ASSERT_TRUE(written);
  const KavixInitRecord after(std::span<const std::uint8_t>(FileRecordPayload(written.get()),
                                                            FileRecordPayloadBytes(written.get())));
  EXPECT_FALSE(after.Enabled());
  EXPECT_EQ(after.PointCount(), 8u);
  EXPECT_EQ(page->nextId(), -1) << "Finish now ends the wizard";
  EXPECT_TRUE(page->isFinalPage());
}

TEST_F(KavixWizardTest, RunDrivesTheOutputAndBackGivesItBack) {
  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
  sheet.resize(600, 460);
  sheet.show();
  ASSERT_EQ(sheet.currentId(), 0);
  sheet.next();
  ASSERT_EQ(sheet.currentId(), 1)
      << static_cast<CKavixConfigPage1*>(sheet.page(0))->EnableBox()->isChecked();
  Picture(sheet, "kavix_wizard_page2.png");
  sheet.next();
  ASSERT_EQ(sheet.currentId(), 2);
  auto* run = static_cast<CKavixConfigPage3*>(sheet.currentPage());
  EXPECT_NE(run->Run().Phase(), KavixPhase::kIdle);
  // The override bit of file 4 reaches the instrument, and the output steps up.
  ASSERT_TRUE(link_.DrainUntil(
      [&] {
        const auto aux = link_.Instrument().File(4);
        const FlashFileRecordPtr record = aux ? FileRecordFromBytes(*aux) : nullptr;
        return record &&
               (platform::ReadLe16(
                    std::span<const std::uint8_t>(FileRecordPayload(record.get()), 2), 0) &
                0x2000) != 0 &&
               link_.Instrument().HoldingRegister(4) >= 32 * 16;
      },
      8s));
  Picture(sheet, "kavix_wizard_page3.png");
  sheet.back();
  EXPECT_EQ(run->Run().Phase(), KavixPhase::kIdle);
  ASSERT_TRUE(link_.DrainUntil(
      [&] {
        const auto aux = link_.Instrument().File(4);
        const FlashFileRecordPtr record = aux ? FileRecordFromBytes(*aux) : nullptr;
        return record &&
               (platform::ReadLe16(
                    std::span<const std::uint8_t>(FileRecordPayload(record.get()), 2), 0) &
                0x2000) == 0;
      },
      8s));
  EXPECT_FALSE(link_.Instrument().IsFileTemporary(4));
}

TEST_F(KavixWizardTest, InstructionsShowTheProceduresDocument) {
  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
  sheet.show();
  QString title, text;
  QTimer::singleShot(0, [&] {
    auto* box = dynamic_cast<CRichEditDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr) << "no rich-text box came up";
    title = box->windowTitle();
    text = box->Browser()->toPlainText();
    box->accept();
  });
  for (QPushButton* button : sheet.currentPage()->findChildren<QPushButton*>())
    if (button->text() == "Instructions...") button->click();
  EXPECT_EQ(title, "Kavix Initialization Instuctions");
  EXPECT_TRUE(text.contains("Please read carefully the text below"));
  EXPECT_TRUE(text.contains("unstable and erratic operation"));
}

// --- whole runs --------------------------------------------------------------------------

// An instrument on a fast line whose flow history is sampled every millisecond and whose
// flow settles within a few milliseconds of a step, so that a run of 128 steps takes a few
// seconds.
// The flow reaches 1000 at the output's end; the control block's maximum of 100 puts the
// ceiling at 110, near code 450.
sim::InstrumentConfig FastFlowHistory() {
  sim::InstrumentConfig config;
  config.historyPeriodMicros = 1000;
  config.loop.timeConstantSeconds = 0.001;
  config.loop.fullScaleFlow = 1000;
  return config;
}

// The history the configuration asks for becomes the flow rate.
void UseFlowHistory(sim::Instrument& instrument) {
  const std::optional<sim::RecordBytes> record = instrument.File(kSysConfigFile.id);
  ASSERT_TRUE(record);
  std::vector<std::uint8_t> payload(record->begin() + 8, record->end() - 2);
  platform::WriteLe16(payload, sys_config::kHistKind, 2);
  instrument.InstallFile(kSysConfigFile.id,
                         sim::BuildFileRecord(kSysConfigFile.id, kSysConfigFile.version, payload));
}

std::optional<KavixInitRecord> StoredKavixRecord(sim::Instrument& instrument) {
  const std::optional<sim::RecordBytes> stored = instrument.File(kKavixFileId);
  const FlashFileRecordPtr record = stored ? FileRecordFromBytes(*stored) : nullptr;
  if (!record) return std::nullopt;
  return KavixInitRecord(std::span<const std::uint8_t>(FileRecordPayload(record.get()),
                                                       FileRecordPayloadBytes(record.get())));
}

std::uint16_t PayloadWord(sim::Instrument& instrument, int fileId, std::size_t offset) {
  const std::optional<sim::RecordBytes> stored = instrument.File(fileId);
  return stored ? platform::ReadLe16(*stored, 8 + offset) : 0xFFFF;
}

// A CSV reader of its own: lines of comma-separated fields.
std::vector<std::vector<std::string>> ReadCsv(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream fieldsIn(line);
    for (std::string field; std::getline(fieldsIn, field, ',');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

TEST_F(KavixWizardTest, LoadingASavedFileDownloadsItsRecordAndADamagedOneNothing) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kavix_load_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::vector<KavixRunPoint> points;
  for (int i = 0; i < 7; ++i)
    points.push_back({static_cast<std::uint16_t>(64 + 32 * i), 12.0 * (i + 1)});
  const KavixInitRecord record = KavixInitRecord::FromPoints(points, 45000.5);
  ASSERT_EQ(SaveKavixFile((folder / "good.kavixini").string(), record), "");
  auto bytes = EncodeKavixFile(record);
  bytes[40] ^= 0x01;  // a relative flow, under an unchanged checksum
  std::ofstream((folder / "damaged.kavixini").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  struct Case {
    const char* file;
    bool downloaded;
    const char* box;
  };
  for (const Case& c : {Case{"damaged.kavixini", false, kKavixInvalidError},
                        Case{"good.kavixini", true, kKavixDownloadedText}}) {
    SCOPED_TRACE(c.file);
    const std::optional<KavixInitRecord> before = StoredKavixRecord(link_.Instrument());
    const std::size_t asked = link_.Prompts().AskedCount();
    CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
    sheet.show();
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "no file dialog came up";
      EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
      dialog->selectFile(QString::fromStdString((folder / c.file).string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    for (QPushButton* button : sheet.currentPage()->findChildren<QPushButton*>())
      if (button->text() == "Load Initialization Data...") button->click();
    ASSERT_EQ(link_.Prompts().AskedCount(), asked + 1);
    EXPECT_EQ(link_.Prompts().Asked().back().text, c.box);
    EXPECT_EQ(sheet.result() == QDialog::Accepted, c.downloaded);
    if (c.downloaded) {
      EXPECT_EQ(StoredKavixRecord(link_.Instrument()), record);
    } else {
      EXPECT_EQ(StoredKavixRecord(link_.Instrument()), before);
    }
  }
  std::filesystem::remove_all(folder);
}

class KavixRunOnTheLineTest : public testing::Test {
 protected:
  KavixRunOnTheLineTest()
      : link_(kComPort, FastFlowHistory(), {.promptAnswer = IDYES}, SimulatedLine::kFastBaud) {}
  void SetUp() override {
    UseFlowHistory(link_.Instrument());
    ASSERT_TRUE(link_.ConnectAndReadFiles());
    // The flow starts from rest, as the controller would leave it at output 0 (the fast
    // history's blocks reach back before the run's first output), and the history the
    // data object asks for is the flow's (the first block after the configuration is read
    // still carries the earlier quantity).
    link_.Data().WriteHoldingRegister(4, 0);
    ASSERT_TRUE(PumpUntil([&] {
      const HistDataSnapshot history = link_.Data().GetHistData(1);
      return history.kind == 2 && history.fillCount > 0 && !history.first.empty() &&
             history.first.back() < 0.001f;
    }));
  }
  // Delivers the worker's posts and the page's queued calls until `done`.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
    return link_.DrainUntil(
        [&] {
          QCoreApplication::processEvents();
          return done();
        },
        timeout);
  }
  // The instrument has its output back: override bit off, the controller's bit of the
  // control block as it was, both kept for good, and the output at 0.
  void ExpectOutputGivenBack() {
    ASSERT_TRUE(PumpUntil([&] {
      return (PayloadWord(link_.Instrument(), 4, 0) & 0x2000) == 0 &&
             (PayloadWord(link_.Instrument(), 15, 4) & 0x0004) != 0 &&
             link_.Instrument().HoldingRegister(4) == 0;
    }));
    EXPECT_FALSE(link_.Instrument().IsFileTemporary(4));
    EXPECT_FALSE(link_.Instrument().IsFileTemporary(15));
  }

  ConnectedInstrument link_;
};

TEST_F(KavixRunOnTheLineTest, AWholeRunEndsInTheRecordThatFinishDownloads) {
  const std::optional<KavixInitRecord> before = StoredKavixRecord(link_.Instrument());
  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
  sheet.resize(600, 460);
  sheet.show();
  sheet.next();
  sheet.next();
  ASSERT_EQ(sheet.currentId(), 2);
  auto* page = static_cast<CKavixConfigPage3*>(sheet.currentPage());
  ASSERT_TRUE(PumpUntil([&] { return page->Run().Phase() == KavixPhase::kDone; }));
  ASSERT_TRUE(PumpUntil([&] { return sheet.button(QWizard::FinishButton)->isEnabled(); }));

  const std::optional<KavixRunResult> result = page->Run().Result();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->error) << result->text;
  EXPECT_EQ(page->Status()->text().toStdString(), kKavixCompletedText);
  // The flow reaches 110 near code 450: a dozen or so points from the first step on, at
  // every 32nd code, rising.
  const std::vector<KavixRunPoint> points = page->Run().Points();
  ASSERT_GE(points.size(), 6u);
  EXPECT_LE(points.size(), 16u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].outputCode, points.front().outputCode + 32 * i);
    if (i > 0) {
      EXPECT_GE(points[i].meanFlow, points[i - 1].meanFlow);
    }
  }
  EXPECT_LT(points.back().meanFlow, 110.0);
  Picture(sheet, "kavix_wizard_page3_done.png");
  ExpectOutputGivenBack();
  // Nothing is downloaded before Finish.
  EXPECT_EQ(StoredKavixRecord(link_.Instrument()), before);

  sheet.button(QWizard::FinishButton)->click();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  const std::optional<KavixInitRecord> stored = StoredKavixRecord(link_.Instrument());
  ASSERT_TRUE(stored);
  const KavixInitRecord expected = KavixInitRecord::FromPoints(points, stored->OleDate());
  EXPECT_EQ(stored->bytes(), expected.bytes());
  EXPECT_TRUE(stored->Enabled());
  EXPECT_NEAR(stored->OleDate(), CurrentOleDate(), 1.0 / 24);
  EXPECT_FALSE(link_.Instrument().IsFileTemporary(kKavixFileId));
  const std::vector<PromptRequest> asked = link_.Prompts().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, kKavixDownloadedText);
}

TEST_F(KavixRunOnTheLineTest, UnattendedTheWizardRunsToItsEndWithoutAQuestion) {
  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kUnattended);
  sheet.show();
  ASSERT_TRUE(PumpUntil([&] { return sheet.result() == QDialog::Accepted; }));
  EXPECT_EQ(link_.Prompts().AskedCount(), 0u);
  const std::optional<KavixInitRecord> stored = StoredKavixRecord(link_.Instrument());
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->Enabled());
  EXPECT_GE(stored->PointCount(), 6u);
  EXPECT_NEAR(stored->OleDate(), CurrentOleDate(), 1.0 / 24);
  ExpectOutputGivenBack();
}

// The history on the line stays silent (one sample an hour) and the test hands the run its
// blocks itself: a flow that rises with every step but never reaches the ceiling, so that
// the run goes through the whole output range and ends with its warning.
class KavixRangeEndsEarlyTest : public testing::Test {
 protected:
  static sim::InstrumentConfig SilentHistory() {
    sim::InstrumentConfig config;
    config.historyPeriodMicros = 3'600'000'000;
    return config;
  }
  void SetUp() override { ASSERT_TRUE(link_.ConnectAndReadFiles()); }

  // Pages 1 and 2 pass (by themselves when unattended); then the run gets blocks of 16
  // samples, each block one step, until it is done.
  void RunToTheEnd(CKavixConfigSheet& sheet) {
    sheet.show();
    if (!sheet.Unattended()) {
      sheet.next();
      sheet.next();
    }
    ASSERT_TRUE(link_.DrainUntil([&] {
      QCoreApplication::processEvents();
      return sheet.currentId() == 2;
    }));
    KavixRun& run = static_cast<CKavixConfigPage3*>(sheet.currentPage())->Run();
    for (int block = 0; block < 200 && run.Phase() != KavixPhase::kDone; ++block) {
      const std::vector<float> samples(16, 5.0f + 0.5f * static_cast<float>(block));
      run.OnHistoryBlock(samples.data(), static_cast<int>(samples.size()));
    }
    ASSERT_EQ(run.Phase(), KavixPhase::kDone);
    EXPECT_EQ(run.Warning(), kKavixRangeEndedText);
  }
  bool PumpUntil(const std::function<bool()>& done) {
    return link_.DrainUntil([&] {
      QCoreApplication::processEvents();
      return done();
    });
  }

  ConnectedInstrument link_{kComPort, SilentHistory(), {.promptAnswer = IDOK}};
};

TEST_F(KavixRangeEndsEarlyTest, UnattendedTheRecordIsDownloadedWithoutTheQuestion) {
  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kUnattended);
  RunToTheEnd(sheet);
  auto* page = static_cast<CKavixConfigPage3*>(sheet.page(2));
  ASSERT_TRUE(PumpUntil([&] { return sheet.result() == QDialog::Accepted; }));
  EXPECT_EQ(link_.Prompts().AskedCount(), 0u);
  const std::optional<KavixInitRecord> stored = StoredKavixRecord(link_.Instrument());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->PointCount(), 128u) << "every code of the range is a point";
  EXPECT_EQ(stored->FirstOutputCode(), 0);
  EXPECT_EQ(stored->bytes(),
            KavixInitRecord::FromPoints(page->Run().Points(), stored->OleDate()).bytes());
}

TEST_F(KavixRangeEndsEarlyTest, AttendedTheOperatorIsAskedFirst) {
  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
  RunToTheEnd(sheet);
  ASSERT_TRUE(PumpUntil([&] { return sheet.button(QWizard::FinishButton)->isEnabled(); }));
  auto* page = static_cast<CKavixConfigPage3*>(sheet.page(2));
  EXPECT_EQ(page->Status()->text().toStdString(), kKavixRangeEndedText) << "on yellow";
  EXPECT_EQ(page->Status()->palette().color(QPalette::Window), QColor(255, 255, 0));
  const std::optional<KavixInitRecord> before = StoredKavixRecord(link_.Instrument());

  // No keeps the wizard open with nothing written; Yes downloads and reports.
  link_.Prompts().Answer({IDNO, IDYES, IDOK});
  sheet.button(QWizard::FinishButton)->click();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(StoredKavixRecord(link_.Instrument()), before);
  sheet.button(QWizard::FinishButton)->click();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  const std::vector<PromptRequest> asked = link_.Prompts().Asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, kKavixDownloadAnywayText);
  EXPECT_EQ(asked[0].type & 0xF, static_cast<std::uint32_t>(MB_YESNO));
  EXPECT_EQ(asked[1].text, kKavixDownloadAnywayText);
  EXPECT_EQ(asked[2].text, kKavixDownloadedText);
  const std::optional<KavixInitRecord> stored = StoredKavixRecord(link_.Instrument());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->PointCount(), 128u);
}

TEST_F(KavixRangeEndsEarlyTest, TheRunsPointsAreExportedAndSaved) {
  CKavixConfigSheet sheet(link_.Data(), CKavixConfigSheet::Mode::kInteractive);
  RunToTheEnd(sheet);
  auto* page = static_cast<CKavixConfigPage3*>(sheet.page(2));
  ASSERT_TRUE(PumpUntil([&] { return sheet.button(QWizard::FinishButton)->isEnabled(); }));
  // The export of the points goes to the folder remembered for exports and is read back
  // by a reader of its own; the saved file loads back to the run's record.
  const std::vector<KavixRunPoint> points = page->Run().Points();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kavix_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(CZmSetDir::SaveFolder("SnapshotExport", folder.string()));
  QString openedIn;
  auto answerWith = [&](const char* name) {
    QTimer::singleShot(0, [&openedIn, &folder, name] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "no file dialog came up";
      openedIn = dialog->directory().absolutePath();
      dialog->selectFile(QString::fromStdString((folder / name).string()));
      static_cast<QDialog*>(dialog)->accept();
    });
  };
  SetCurrentDialogFolder("/");
  answerWith("points");
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->text() == "Export to csv...") button->click();
  EXPECT_EQ(openedIn.toStdString(), folder.string());
  const auto rows = ReadCsv(folder / "points.csv");
  ASSERT_EQ(rows.size(), points.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"DAC", "Q"}));
  for (std::size_t i = 0; i < points.size(); ++i) {
    ASSERT_EQ(rows[i + 1].size(), 2u);
    EXPECT_EQ(std::stoi(rows[i + 1][0]), points[i].outputCode);
    EXPECT_NEAR(std::stod(rows[i + 1][1]), points[i].meanFlow, 0.5);
  }
  answerWith("run");
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->text() == "Save Initialization Data...") button->click();
  std::string error;
  const std::optional<KavixInitRecord> saved =
      LoadKavixFile((folder / "run.kavixini").string(), error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->bytes(), KavixInitRecord::FromPoints(points, saved->OleDate()).bytes());

  // The PID menu's export of a record: "flow0,full scale,first code", then the flow of each
  // further point.
  ASSERT_TRUE(ExportKavixPidConfiguration(*saved, (folder / "pid.csv").string()));
  const auto pid = ReadCsv(folder / "pid.csv");
  ASSERT_EQ(pid.size(), points.size());
  ASSERT_EQ(pid[0].size(), 3u);
  EXPECT_NEAR(std::stod(pid[0][0]), saved->Flow(0), 0.01);
  EXPECT_NEAR(std::stod(pid[0][1]), 1.1 * points.back().meanFlow, 0.01);
  EXPECT_EQ(std::stoi(pid[0][2]), points.front().outputCode);
  for (std::size_t i = 1; i < points.size(); ++i) {
    ASSERT_EQ(pid[i].size(), 1u);
    EXPECT_NEAR(std::stod(pid[i][0]), points[i].meanFlow, 0.01 * points[i].meanFlow + 0.01);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
