// The transmit waveform sheet: its pages as the operator uses them, its .qtw files and the
// download of its record into the simulated instrument over the serial line.
#include "tools/ui/target_tx_waveform_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <fstream>

#include "platform/tests/support/olefile_streams.h"
#include "platform/tests/support/temp_dir.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/graph_window.h"
#include "toolkit/ui/up_down_ctrl.h"
#include "tools/tx_waveform_file.h"
#include "tools/ui/target_tx_waveform.h"

namespace {

using Page = CTargetTxWaveform;

// Works the sheet through its controls and checks the result in the editor's bursts, in the
// graph's series, in saved files and in the instrument's stored record. A field's text is set and
// editingFinished is then emitted by hand, because setText does not emit it and the page would not
// take the value. Two tests connect a simulated instrument; the others give the sheet a null data
// pointer, and its messages reach the fixture's scripted prompt. Pages get their controls only
// once shown, so a sheet must be on screen before a field is typed into.
void Type(QWidget* page, int id, const char* text) {
  auto* edit = FindControlAs<QLineEdit>(page, id);
  ASSERT_TRUE(edit) << id;
  edit->setText(QString::fromLatin1(text));
  emit edit->editingFinished();
}

QString Shown(QWidget* page, int id) { return FindControlAs<QLineEdit>(page, id)->text(); }

// The name must match an entry exactly: findText returns -1 otherwise, which would clear the
// selection instead of failing.
void Choose(QWidget* page, int comboId, const char* name) {
  auto* combo = FindControlAs<QComboBox>(page, comboId);
  combo->setCurrentIndex(combo->findText(QString::fromLatin1(name)));
}

// A series the graph has no channel for counts as not shown, the same as a hidden one.
bool SeriesShown(const Page* page, int series) {
  CZmGraphObjData* channel = page->Graph()->Channel(series);
  return channel && channel->IsVisible();
}

// Presses OK of the modal window that opens next.
void PressOkOfNextModal() {
  // Has to be called before the modal window is opened: the zero timer fires only when events are
  // next processed, which is inside that window's own loop.
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_TRUE(modal);
    FindControlAs<QPushButton>(modal, kIdOk)->click();
  });
}

class TxWaveformSheetTest : public testing::Test {
 protected:
  // Declared ahead of the scope that takes it, as members are initialised in order of declaration.
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>();
  PromptServiceScope promptScope_{prompts_};
  TempDir dir_;
};

TEST_F(TxWaveformSheetTest, CreatedSavedLoadedAndDownloadedOverTheLine) {
  ConnectedInstrument instrument(62, {}, {.install = true});
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  ASSERT_TRUE(instrument.Data().GetFileMgr()->GetRecord(kTxWaveformFileId));

  const std::filesystem::path path = dir_ / "burst.qtw";
  {
    CTargetTxWaveformSheet sheet(&instrument.Data());
    sheet.show();
    Page* coarse = sheet.Page(kCoarseBurst);
    ASSERT_TRUE(coarse->HasWindow());
    // A page's window is made when its tab is first selected, so the fine page has none until the
    // tab is changed below.
    EXPECT_FALSE(sheet.Page(kFineBurst)->HasWindow());
    EXPECT_EQ(sheet.windowTitle(), "Transmit Waveform");
    // The instrument's own coarse burst.
    EXPECT_EQ(Shown(coarse, Page::kIdFrequency), "1000");
    EXPECT_EQ(Shown(coarse, Page::kIdDuration), "8");
    EXPECT_EQ(FindControlAs<QComboBox>(coarse, Page::kIdModulation)->currentText(), "FM Barker13");

    Type(coarse, Page::kIdFrequency, "1200");
    Choose(coarse, Page::kIdModulation, "Chirp");
    EXPECT_EQ(Shown(coarse, Page::kIdModulationParam), "15.00");  // the parameter stays
    EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).params.frequencyKHz, 1200);
    // The sample count follows the duration and not the frequency: 8 us gives 133, 20 us gives 333
    // and 40 us gives 666, which is 16 2/3 samples per microsecond rounded down.
    EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).created.size(), 133u);

    sheet.findChild<QTabWidget*>()->setCurrentIndex(kFineBurst);
    Page* fine = sheet.Page(kFineBurst);
    ASSERT_TRUE(fine->HasWindow());
    Type(fine, Page::kIdDuration, "20");
    EXPECT_EQ(sheet.Editor().Burst(kFineBurst).created.size(), 333u);
    ASSERT_TRUE(sheet.SaveFile(path));
  }
  // python3-olefile, an independent reader, finds the one stream.
  const std::optional<std::string> streams = OlefileStreams(path);
  ASSERT_TRUE(streams) << "python3-olefile (scripts/deps) reads the file";
  EXPECT_EQ(*streams, "QuorinFile_12");

  // A second sheet starts again from the instrument's record, so the values checked after loading
  // can only have come from the file.
  CTargetTxWaveformSheet sheet(&instrument.Data());
  ASSERT_TRUE(sheet.LoadFile(path));
  const TxBurst& coarse = sheet.Editor().Burst(kCoarseBurst);
  EXPECT_EQ(coarse.params.frequencyKHz, 1200);
  EXPECT_EQ(coarse.params.modulation, kModChirp);
  EXPECT_EQ(sheet.Editor().Burst(kFineBurst).params.durationUs, 20);
  EXPECT_EQ(sheet.Editor().Burst(kFineBurst).created.size(), 333u);
  // Read separately from the sheet to serve as the reference for the bytes the instrument ends up
  // with.
  const FlashFileRecordPtr saved = LoadTxWaveformFile(path);

  PressOkOfNextModal();
  EXPECT_EQ(sheet.RunAndDownload(), CTargetTxWaveformSheet::kDownloaded);
  EXPECT_TRUE(instrument.Instrument().Coil(15));
  const auto stored = instrument.Instrument().File(kTxWaveformFileId);
  ASSERT_TRUE(stored);
  // Byte for byte the same, so neither loading, pressing OK nor downloading may alter the record.
  EXPECT_TRUE(std::ranges::equal(*stored, FileRecordBlock(saved.get())));
  EXPECT_EQ(prompts_->AskedCount(), 0u);
  EXPECT_EQ(instrument.Prompts().AskedCount(), 0u);
}

TEST_F(TxWaveformSheetTest, AWaveformTheInstrumentDoesNotKeepIsReportedAsNotUpdated) {
  ConnectedInstrument instrument(63);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  instrument.Instrument().StoreWritesWrongly(10);  // every verification fails
  CTargetTxWaveformSheet sheet(&instrument.Data());
  // Runs inside the sheet's modal loop, when the page's fields exist. The captured references stay
  // valid because RunAndDownload does not return before the sheet is closed.
  QTimer::singleShot(0, [&] {
    Type(sheet.Page(kCoarseBurst), Page::kIdFrequency, "1100");
    FindControlAs<QPushButton>(&sheet, kIdOk)->click();
  });
  EXPECT_EQ(sheet.RunAndDownload(), CTargetTxWaveformSheet::kNotDownloaded);
  std::vector<std::uint32_t> messages;
  for (const PromptRequest& asked : instrument.Prompts().Asked()) messages.push_back(asked.textId);
  // The order counts as well as the numbers: 18280 comes first and 18295 after it.
  EXPECT_EQ(messages, (std::vector<std::uint32_t>{18280, 18295}));
}

TEST_F(TxWaveformSheetTest, EnablingFollowsTheSourceTheModulationAndTheEnvelope) {
  const FlashFileRecordPtr record = CreateDefaultTxWaveformRecord(1000);
  CTargetTxWaveformSheet sheet(nullptr, record.get());
  sheet.show();
  Page* page = sheet.Page(kCoarseBurst);
  auto enabled = [&](int id) { return FindControl(page, id)->isEnabled(); };
  // isVisibleTo asks whether the control would show along with its page, so the answer does not
  // depend on the sheet being on screen.
  auto visible = [&](int id) { return FindControl(page, id)->isVisibleTo(page); };
  EXPECT_TRUE(enabled(Page::kIdCreateGroup));
  EXPECT_TRUE(enabled(Page::kIdModulationArea));
  EXPECT_FALSE(enabled(Page::kIdImportGroup));
  EXPECT_FALSE(visible(Page::kIdEnvelopeArea));
  Choose(page, Page::kIdModulation, "None");
  EXPECT_FALSE(enabled(Page::kIdModulationArea));
  Choose(page, Page::kIdEnvelope, "Precomp");
  EXPECT_TRUE(visible(Page::kIdEnvelopeArea));
  // Pre-compensation parameters the synthesis refuses: no burst, and OK says why.
  EXPECT_TRUE(sheet.Editor().Burst(kCoarseBurst).created.empty());
  FindControlAs<QPushButton>(&sheet, kIdOk)->click();
  EXPECT_NE(sheet.result(), QDialog::Accepted);
  ASSERT_EQ(prompts_->AskedCount(), 1u);
  // rfind with position 0 is a starts-with test; the message must open with the burst and the
  // parameter at fault.
  EXPECT_EQ(prompts_->Asked()[0].text.rfind("Coarse DeltaT: ", 0), 0u) << prompts_->Asked()[0].text;
  Type(page, Page::kIdEnvelope1, "0.5");
  Type(page, Page::kIdEnvelope2, "2");
  Type(page, Page::kIdEnvelope3, "0.5");
  // The burst is rebuilt as the parameters change, so it is back at the 133 samples of 8 us once
  // all three are acceptable.
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).created.size(), 133u);
  Choose(page, Page::kIdEnvelope, "Cos");
  EXPECT_FALSE(visible(Page::kIdEnvelopeArea));

  // The up arrow beside the frequency steps it by 10.
  emit FindControlAs<CUpDownCtrl>(page, 21201)->deltaPos(-1);
  // A delta of -1 means up, as in the Windows up-down control: 1000 becomes 1010.
  EXPECT_EQ(Shown(page, Page::kIdFrequency), "1010");
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).params.frequencyKHz, 1010);

  // Typed values beyond a field's range are held to it, and the edit says so.
  Type(page, Page::kIdFrequency, "70000");
  Type(page, Page::kIdDuration, "300");
  // 70000 is held to the upper limit of 2500 and the duration of 300 to 40.
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).params.frequencyKHz, 2500);
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).params.durationUs, 40);
  EXPECT_EQ(Shown(page, Page::kIdFrequency), "2500");
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).created.size(), 666u);
  Type(page, Page::kIdFrequency, "12a");  // not a number: the field stays
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).params.frequencyKHz, 2500);

  FindControlAs<QRadioButton>(page, Page::kIdImportRadio)->click();
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).params.source, 1);
  EXPECT_FALSE(enabled(Page::kIdCreateGroup));
  EXPECT_TRUE(enabled(Page::kIdImportGroup));
  EXPECT_FALSE(visible(Page::kIdEnvelopeArea));
  EXPECT_FALSE(SeriesShown(page, 0));  // nothing imported yet
}

TEST_F(TxWaveformSheetTest, ImportedBurstsAndTheGraphMenu) {
  CTargetTxWaveformSheet sheet(nullptr, CreateDefaultTxWaveformRecord(1000).get());
  sheet.show();
  Page* page = sheet.Page(kCoarseBurst);
  FindControlAs<QRadioButton>(page, Page::kIdImportRadio)->click();
  auto write = [&](const char* name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is handed on.
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  };
  std::string values2000;
  // One value per line, running from 0 to 254 and starting over, 2000 in all.
  for (int i = 0; i < 2000; ++i) values2000 += std::to_string(i % 255) + "\n";
  struct Case {
    std::filesystem::path path;
    std::uint32_t message;  // 0: taken
  };
  // The refused files come first because each must leave the imported burst empty; the accepted
  // one is last and supplies the burst for the rest of the test. 2000 values are taken, while the
  // appended 7 makes 2001 and is refused. A missing file has its own message number.
  const Case cases[] = {
      {write("commas.csv", "1,2,3"), 18103},
      {write("one.csv", "100"), 18103},
      {write("too-many.csv", values2000 + "7"), 18103},
      {dir_ / "missing.csv", 18284},
      {write("enough.csv", values2000), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    const std::size_t asked = prompts_->AskedCount();
    EXPECT_EQ(page->ImportFile(c.path), c.message == 0);
    if (c.message != 0) {
      // Exactly one message for each refusal, counted from before the import.
      ASSERT_EQ(prompts_->AskedCount(), asked + 1);
      EXPECT_EQ(prompts_->Asked().back().textId, c.message);
      EXPECT_TRUE(sheet.Editor().Burst(kCoarseBurst).imported.empty());
    }
  }
  EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).imported.size(), 2000u);
  EXPECT_EQ(Shown(page, Page::kIdFileName).toStdString(), (dir_ / "enough.csv").string());
  EXPECT_TRUE(SeriesShown(page, 0));
  EXPECT_FALSE(SeriesShown(page, 1));
  // The autocorrelation peaks at lag 0 with the chart's half height.
  EXPECT_EQ(page->AutoCorrelation()[1000], 128);

  struct Mode {
    int command;
    bool burst;
    bool correlation;
  };
  // The page starts out showing the waveform alone, so in this order each command changes what is
  // visible. The last one returns to the waveform, which the check after the loop relies on.
  for (const Mode& m :
       {Mode{Page::kCmdShowAutoCorrelation, false, true}, Mode{Page::kCmdShowBoth, true, true},
        Mode{Page::kCmdShowTxWaveform, true, false}}) {
    page->OnGraphCommand(m.command);
    EXPECT_EQ(SeriesShown(page, 0), m.burst) << m.command;
    EXPECT_EQ(SeriesShown(page, 1), m.correlation) << m.command;
    const std::unique_ptr<QMenu> menu = page->MakeGraphMenu(page);
    ASSERT_EQ(menu->actions().size(), 3);
    // The display mode is used as an index into the menu, so the entries must stay in the order of
    // the mode values, each carrying its command as data.
    EXPECT_TRUE(menu->actions()[page->GetDisplayMode()]->isChecked());
    EXPECT_EQ(menu->actions()[page->GetDisplayMode()]->data().toInt(), m.command);
  }
  page->OnGraphCommand(0);  // no choice
  EXPECT_EQ(page->GetDisplayMode(), Page::kModeTxWaveform);
}

TEST_F(TxWaveformSheetTest, DamagedFilesAreReportedAndChangeNothing) {
  const FlashFileRecordPtr record = CreateDefaultTxWaveformRecord(1500);
  const auto good = dir_ / "good.qtw";
  SaveTxWaveformFile(good, record);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  };
  // One byte changed inside the stored record: its check fails.
  const auto block = FileRecordBlock(record.get());
  // Finds the record inside the compound file by its first 40 bytes, so the test needs no
  // knowledge of the file's layout.
  const std::size_t at = bytes.find(std::string(block.begin(), block.begin() + 40));
  ASSERT_NE(at, std::string::npos);
  std::string flipped = bytes;
  // Offset 100 lies beyond the 40 bytes searched for, and an exclusive or with a value other than
  // zero changes the byte whatever it was.
  flipped[at + 100] ^= 0x5A;
  // Four kinds of failure, a missing file among them, all share one message, unlike the import of
  // values.
  const std::filesystem::path damaged[] = {
      write("text.qtw", "not a compound file"),
      write("cut.qtw", bytes.substr(0, bytes.size() / 2)),
      write("flipped.qtw", flipped),
      dir_ / "missing.qtw",
  };
  CTargetTxWaveformSheet sheet(nullptr, record.get());
  sheet.show();
  for (const auto& path : damaged) {
    SCOPED_TRACE(path.filename().string());
    const std::size_t asked = prompts_->AskedCount();
    EXPECT_FALSE(sheet.LoadFile(path));
    ASSERT_EQ(prompts_->AskedCount(), asked + 1);
    EXPECT_EQ(prompts_->Asked().back().textId, 18283u);
    // The record and the editor's parameters are checked separately, since a failed load must
    // leave both as they were.
    EXPECT_TRUE(
        std::ranges::equal(FileRecordBlock(sheet.Record().get()), FileRecordBlock(record.get())));
    EXPECT_EQ(sheet.Editor().Burst(kCoarseBurst).params.frequencyKHz, 1500);
  }
}

TEST_F(TxWaveformSheetTest, DefaultRecordAndAPictureOfTheFirstPage) {
  CTargetTxWaveformSheet sheet(nullptr);
  const FlashFileRecordPtr record = sheet.CreateDefault(1000);
  const std::optional<TxWaveformSet> set = ReadTxWaveformRecord(record.get());
  // The reader returns an empty optional for a record it cannot read, so this must hold before the
  // set is used.
  ASSERT_TRUE(set);
  EXPECT_EQ(set->coarse.modulation, kModBarker13);
  EXPECT_EQ(set->coarseSamples.size(), 133u);
  EXPECT_EQ(set->fineSamples.size(), 200u);
  // CreateDefault works on a sheet that was never shown and does not create the page's window
  // either.
  EXPECT_FALSE(sheet.Page(kCoarseBurst)->HasWindow());  // nothing shown

  sheet.show();
  sheet.resize(sheet.sizeHint());
  sheet.Page(kCoarseBurst)->OnGraphCommand(Page::kCmdShowBoth);
  // Lets the pending resize and layout events take effect before the picture is taken.
  QApplication::processEvents();
  EXPECT_TRUE(sheet.grab().save(
      QString::fromStdString(TestArtifactPath("tx_waveform_sheet.png").string())));
  EXPECT_TRUE(FindControl(&sheet, CTargetTxWaveformSheet::kLoadButtonId));
  EXPECT_TRUE(FindControl(&sheet, CTargetTxWaveformSheet::kSaveButtonId));
}

}  // namespace
