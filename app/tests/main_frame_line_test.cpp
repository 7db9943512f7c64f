// The main window's instrument commands end to end: the frame starts communication
// through the real serial code with the simulated instrument on a pseudo-terminal, and
// its commands reset, configure, calibrate and leave it.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "app/command_ids.h"
#include "app/qt_ui_dispatcher.h"
#include "app/shell_services.h"
#include "comm/target_data_mgr.h"
#include "config/hmi_plugin_dialogs.h"
#include "config/hmi_plugin_host.h"
#include "config/linearization_table.h"
#include "platform/clock.h"
#include "sim/testing/connected_instrument.h"
#include "support/frame_test_support.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/dialog_controls.h"

#ifndef QUORIN_TEST_FIXED_PLUGIN_FOLDER
#define QUORIN_TEST_FIXED_PLUGIN_FOLDER ""  // a build without the plug-in
#endif

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kComPort = 241;
constexpr std::size_t kRecordHeaderBytes = 8;  // magic, descriptor, length, magic

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The flow-rate calibration dialog as an operator who finishes it `finishes` times.
class ScriptedCalibration : public IFlowRateCalibration {
 public:
  ScriptedCalibration(FlashFileRecordPtr table, int finishes, int& runs)
      : table_(std::move(table)), finishes_(finishes), runs_(runs) {}
  FlashFileRecordPtr Run() override { return ++runs_ <= finishes_ ? table_ : nullptr; }

 private:
  FlashFileRecordPtr table_;
  int finishes_;
  int& runs_;
};

class MainFrameLineTest : public testing::Test, protected FrameShellScopes {
 protected:
  MainFrameLineTest() {
    GetSysSettings().comPortAddress = 127;
    InstallProgramStrings();
    ApplyFrameSettings({.expert = true});
    DbNotifyReset();
    frame_ = std::make_unique<CMainFrame>(TestFrameOptions());
    data_ = std::make_unique<CTargetDataMgr>();
  }
  ~MainFrameLineTest() override {
    frame_.reset();
    data_.reset();  // the worker ends before the simulator goes
    dispatcher_->Close();
    QCoreApplication::processEvents();
  }

  sim::Instrument& Instrument() { return line_.Instrument(); }

  // Every file the instrument holds is held by the data object as the instrument has it.
  bool HoldsEveryFile() {
    for (int id = 1; id < kFileIdCount; ++id) {
      const std::optional<Bytes> file = Instrument().File(id);
      const FlashFileRecordPtr held =
          data_->GetFileMgr() ? data_->GetFileMgr()->GetRecord(id) : nullptr;
      if (!file) continue;
      if (!held) return false;
      const auto block = FileRecordBlock(held.get());
      if (!std::equal(block.begin(), block.end(), file->begin(), file->end())) return false;
    }
    return true;
  }

  // The start-up step has run, the instrument is checked and every file is read.
  void Connect() {
    ASSERT_TRUE(PumpUntil([&] { return DbNotifyIsReady() && HoldsEveryFile(); }, 8s))
        << "ready " << DbNotifyIsReady() << ", every file " << HoldsEveryFile();
  }

  // The command words (or standard functions) of the requests since the traffic was
  // cleared, in order.
  std::vector<std::uint16_t> Requests() {
    std::vector<std::uint16_t> commands;
    for (const sim::TrafficRecord& record : line_.Simulator().Traffic())
      commands.push_back(sim::RequestCommand(record.request));
    return commands;
  }
  int Count(std::uint16_t command) {
    const std::vector<std::uint16_t> all = Requests();
    return static_cast<int>(std::count(all.begin(), all.end(), command));
  }

  SimulatedLine line_{kComPort};
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CTargetDataMgr> data_;
};

TEST_F(MainFrameLineTest, ResetsAskFirstUnlessShiftIsHeld) {
  Connect();
  struct Case {
    const char* name;
    bool shift;
    std::optional<int> answer;
    int resetsSoFar;  // totalizer resets the instrument has been sent after this case
  };
  line_.Simulator().ClearTraffic();
  for (const Case& c : {Case{"declined", false, IDNO, 0}, Case{"confirmed", false, IDYES, 1},
                        Case{"with Shift", true, std::nullopt, 2}}) {
    SCOPED_TRACE(c.name);
    dialogs_->Hold({.shift = c.shift});
    if (c.answer) prompts_->Answer({*c.answer});
    const std::size_t asked = prompts_->AskedCount();

    frame_->OnCommand(kCmdResetTotalizers);

    EXPECT_EQ(prompts_->AskedCount(), asked + (c.answer ? 1 : 0));
    if (c.answer) {
      EXPECT_EQ(prompts_->Asked().back().textId, 18028u);
      EXPECT_EQ(prompts_->Asked().back().type, MB_YESNO | MB_DEFBUTTON2);
    }
    if (c.resetsSoFar > 0) {
      EXPECT_TRUE(PumpUntil([&] { return Count(0x650A) == c.resetsSoFar; }, 3s));
    }
  }
  // Each reset is the pair 0x6510, 0x650A, and the declined one sent nothing (it would
  // have come first).
  std::vector<std::uint16_t> resets = Requests();
  std::erase_if(resets,
                [](std::uint16_t command) { return command != 0x6510 && command != 0x650A; });
  EXPECT_EQ(resets, (std::vector<std::uint16_t>{0x6510, 0x650A, 0x6510, 0x650A}));

  const int restarts = Instrument().Restarts();
  frame_->OnCommand(kCmdResetFlowmeter);
  EXPECT_TRUE(PumpUntil([&] { return Instrument().Restarts() == restarts + 1; }, 3s));
}

TEST_F(MainFrameLineTest, ConfigurationsLoadFromXmlAndSnapshotFilesAndSaveBack) {
  Connect();
  const std::filesystem::path folder = FrameTestEnvironment::Folder() / "configs";
  std::filesystem::create_directories(folder);
  const std::string xml = (folder / "unit.xml").string();
  const std::string qfd = (folder / "unit.qfd").string();

  // Save both forms of the instrument's configuration (Shift: XML).
  dialogs_->Hold({.shift = true});
  dialogs_->Answer(xml);
  frame_->OnCommand(kCmdSaveConfig);
  dialogs_->Hold({.shift = false});
  dialogs_->Answer(qfd);
  frame_->OnCommand(kCmdSaveConfig);
  ASSERT_TRUE(std::filesystem::exists(xml));
  ASSERT_TRUE(std::filesystem::exists(qfd));
  const std::string savedXml = ReadFile(xml);

  // The instrument is given other contents in one file of each form; loading the file
  // puts the saved contents back. XML carries the section's fields as text, so only the
  // snapshot is compared byte by byte.
  struct Case {
    const char* name;
    std::string path;
    int changedFile;
    bool wholeRecord;
  };
  for (const Case& c : {Case{"xml", xml, 6, false}, Case{"snapshot", qfd, 7, true}}) {
    SCOPED_TRACE(c.name);
    const Bytes original = *Instrument().File(c.changedFile);
    const FlashFileRecordPtr changed = FileRecordFromBytes(original);
    constexpr std::size_t kChangedByte = 4;
    FileRecordPayload(changed.get())[kChangedByte] ^= 0x5A;
    SealFileRecord(changed.get());
    const auto changedBlock = FileRecordBlock(changed.get());
    Instrument().InstallFile(c.changedFile, Bytes(changedBlock.begin(), changedBlock.end()));

    NotificationLog notes;
    dialogs_->Answer(c.path);
    frame_->OnCommand(kCmdLoadConfig);

    const Bytes loaded = *Instrument().File(c.changedFile);
    const std::size_t at = kRecordHeaderBytes + kChangedByte;
    EXPECT_EQ(loaded[at], original[at]);
    if (c.wholeRecord) {
      EXPECT_EQ(loaded, original);
    }
    for (int index = 0; index < kFileIdCount; ++index)
      EXPECT_TRUE(notes.Saw(kDbNotifyFileRefreshed, index)) << index;
    EXPECT_TRUE(PumpUntil([&] { return HoldsEveryFile(); }, 5s));
  }

  // Saved back, the configuration reads as it did before.
  const std::string again = (folder / "again.xml").string();
  dialogs_->Hold({.shift = true});
  dialogs_->Answer(again);
  frame_->OnCommand(kCmdSaveConfig);
  EXPECT_EQ(ReadFile(again), savedXml);
}

// Picks the first editor the selection offers.
class FirstEditor : public IHmiPluginDialogs {
 public:
  std::optional<HmiEditorChoice> ChooseEditor(const std::vector<std::string>&) override {
    return HmiEditorChoice{};
  }
  std::optional<int> ChooseWizard(const std::vector<std::string>&) override { return std::nullopt; }
  void WarnAdvancedEditor() override {}
};

TEST_F(MainFrameLineTest, AFlowPageChangeInTheFixedTransducerEditorReachesTheInstrument) {
  const std::filesystem::path folder = std::filesystem::path(QUORIN_TEST_FIXED_PLUGIN_FOLDER);
  if (!std::filesystem::exists(folder / "QuorinHmiRyk.so"))
    GTEST_SKIP() << "no plug-in in " << folder;
  CHmiPluginHost host(folder, [] { return FlashFileRecordPtr(); });
  HmiPluginDialogsScope choiceScope(std::make_shared<FirstEditor>());
  MainFrameOptions options = TestFrameOptions();
  options.pluginHost = &host;
  frame_ = std::make_unique<CMainFrame>(options);
  frame_->show();
  Connect();

  // The operator completes the Basic page of a new installation, moves to the Flow page,
  // sets the damping and presses OK; every control is found by its id, as the editor's
  // classes live in the plug-in.
  bool driven = false;
  QString failure;
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!sheet) return;
    timer->stop();
    timer->deleteLater();
    auto type = [&](int id, const char* text) {
      if (auto* edit = FindControlAs<QLineEdit>(sheet, id))
        edit->setText(text);
      else
        failure += QString(" no edit %1").arg(id);
    };
    auto choose = [&](int id, int data) {
      auto* combo = FindControlAs<QComboBox>(sheet, id);
      if (combo)
        combo->setCurrentIndex(combo->findData(data));
      else
        failure += QString(" no combo %1").arg(id);
    };
    choose(2194, 1);
    choose(2195, 2);
    type(2196, "2");
    type(2184, "4");
    choose(2191, 1);
    type(2192, "4863.2");
    type(2178, "1.00");
    type(2180, "1.000");
    sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    type(2064, "0");
    type(2066, "100");
    type(2067, "2.3");
    driven = true;
    QMetaObject::invokeMethod(sheet, "accept");
    if (sheet->isVisible()) {
      failure += " the sheet stayed open";
      sheet->reject();
    }
  });
  timer->start(10);
  QTimer::singleShot(8000, timer, [timer] { timer->stop(); });
  frame_->OnCommand(kCmdConfiguration);
  ASSERT_TRUE(driven);
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  constexpr std::size_t kDamping = 66;
  EXPECT_TRUE(PumpUntil(
      [&] {
        const std::optional<Bytes> file = Instrument().File(6);
        return file && file->size() > kRecordHeaderBytes + kDamping + 1 &&
               (*file)[kRecordHeaderBytes + kDamping] == 23 &&
               (*file)[kRecordHeaderBytes + kDamping + 1] == 0;
      },
      5s));
}

TEST_F(MainFrameLineTest, ALinearizationTableThatFailsToDownloadIsOfferedAgain) {
  Connect();
  LinearizationTable points;
  points.points = {{0.0f, 0.0f}, {1.5f, 10.0f}, {3.0f, 21.0f}};
  const FlashFileRecordPtr table = BuildLinearizationRecord(points);
  int runs = 0;
  services_->createFlowRateCalibration = [&] {
    return std::make_unique<ScriptedCalibration>(table, 2, runs);
  };
  // Every attempt of the first download is stored wrongly by the instrument.
  Instrument().StoreWritesWrongly(3);

  frame_->OnCommand(kCmdLinearizationTable);

  EXPECT_EQ(runs, 2);
  const std::vector<std::uint32_t> asked = AskedTextIds(*prompts_);
  EXPECT_NE(std::find(asked.begin(), asked.end(), 18294u), asked.end());
  const auto block = FileRecordBlock(table.get());
  EXPECT_EQ(*Instrument().File(kLinearTableFileId), Bytes(block.begin(), block.end()));
}

TEST_F(MainFrameLineTest, ClosingSwitchesHighSpeedDataOffAndHoldsTheLink) {
  Connect();
  Instrument().SetHoldingRegister(117, 0x1234);
  frame_->close();
  EXPECT_TRUE(data_->IsHeld());
  EXPECT_TRUE(PumpUntil([&] { return Instrument().HoldingRegister(117) == 0; }, 3s));
  EXPECT_EQ(GetMainWindow(), nullptr);
}

}  // namespace
