// The diagnostics window against the simulated instrument over the real serial path: each
// page shows what the instrument reports, the errors page names its status bits, the link
// page counts a fault and Reset clears it, and the files page lists the instrument's files
// and erases them. Pictures of the pages are left for a person to look at.
#include "tools/ui/target_diag_sheet.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <chrono>

#include "platform/clock.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/testing/connected_instrument.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "views/run_data_display.h"

namespace {

using namespace std::chrono_literals;

// Opens the diagnostics window on a connected simulated instrument and reads its pages back
// through their control ids. The fixture fixes the run data, connects, and only then builds the
// window; each test selects a page, delivers events until the first values arrive and compares
// them. The port number serves both the link and the text expected on the link page. Erasing goes
// through the link's scripted prompts, which answer yes unless a test says otherwise.
constexpr int kComPort = 251;

std::string Field(const QWidget* page, int id) {
  return WindowText(FindControl(page, id)).toStdString();
}

class TargetDiagSheetLineTest : public testing::Test {
 protected:
  void SetUp() override {
    sim::RunData run;
    run.flow = 42.5f;
    // Three bits are set, 31, 24 and 0, and the errors page is expected to list exactly three
    // texts for them.
    run.status = 0x81000001u;
    const std::int64_t now = platform::Now();
    // Live run data is switched off first so that the values set next stay put while the pages
    // poll.
    link_.Instrument().SetRunDataLive(false, now);
    link_.Instrument().SetRunData(run, now);
    ASSERT_TRUE(link_.ConnectAndReadFiles());
    sheet_ = std::make_unique<CTargetDiagSheet>();
    sheet_->resize(520, 420);
    sheet_->show();
  }

  void Picture(const char* name) {
    EXPECT_TRUE(
        sheet_->grab().toImage().save(QString::fromStdString(TestArtifactPath(name).string())));
  }

  // Declared before the window, so it is destroyed after it and the window never outlives its
  // link.
  ConnectedInstrument link_{kComPort, {}, {.promptAnswer = IDYES}};
  std::unique_ptr<CTargetDiagSheet> sheet_;
};

TEST_F(TargetDiagSheetLineTest, DataAndErrorPagesShowTheInstrument) {
  EXPECT_TRUE(sheet_->isWindow());
  EXPECT_EQ(sheet_->windowTitle().toStdString(), "Flowmeter Operating Data");
  ASSERT_TRUE(link_.DrainUntil([&] { return Field(sheet_->DataPage(), kIdFlowRate) != ""; }))
      << Field(sheet_->DataPage(), kIdFlowRate);
  // Searches for the number only, which leaves the field free to add decimals or a unit.
  EXPECT_NE(Field(sheet_->DataPage(), kIdFlowRate).find("42.5"), std::string::npos)
      << Field(sheet_->DataPage(), kIdFlowRate);
  Picture("target_diag_data.png");

  sheet_->ShowPage(kDiagPageErrors);
  QListWidget* list = sheet_->ErrorsPage()->List();
  ASSERT_TRUE(link_.DrainUntil([&] { return list->count() >= 3; }));
  std::vector<std::string> shown;
  for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
  // The wait accepts three or more rows, but this comparison also fails on a fourth row or another
  // order.
  EXPECT_EQ(shown, (std::vector<std::string>{"Software not properly loaded (OTP Missing)",
                                             "A/D Offset Error", "Low Signal Strength"}));
  Picture("target_diag_errors.png");
}

TEST_F(TargetDiagSheetLineTest, CommStatusCountsAFaultAndResetClearsIt) {
  sheet_->ShowPage(kDiagPageComm);
  QWidget* page = sheet_->CommPage();
  ASSERT_TRUE(link_.DrainUntil([&] { return Field(page, kIdDiagMessages) != ""; }));
  EXPECT_EQ(Field(page, kIdDiagLocalPort), "COM" + std::to_string(kComPort));
  EXPECT_EQ(Field(page, kIdDiagTargetPort).substr(0, 6), "ComA (");
  EXPECT_EQ(Field(page, kIdDiagMessagesPerSecond), "") << "no rate in the first seconds";

  sim::Fault fault;
  fault.kind = sim::FaultKind::BadCrc;
  fault.count = 2;
  link_.Simulator().InjectFault(fault);
  // The fault is used up after two bad replies, so the counter stops at 2 and the wait cannot miss
  // it.
  ASSERT_TRUE(link_.DrainUntil([&] { return Field(page, kIdDiagCrcErrors) == "2"; }, 10s))
      << Field(page, kIdDiagCrcErrors);
  EXPECT_NE(Field(page, kIdDiagErrorRate), "0.00 %");
  Picture("target_diag_comm.png");

  static_cast<CTargetDiagPageCommStatus*>(page)->Reset();
  // No events are delivered in between, so Reset itself has to rewrite the fields.
  EXPECT_EQ(Field(page, kIdDiagCrcErrors), "0");
  EXPECT_EQ(Field(page, kIdDiagTimeouts), "0");
}

TEST_F(TargetDiagSheetLineTest, FilesPageListsAndErasesTheInstrumentsFiles) {
  sheet_->ShowPage(kDiagPageFiles);
  QTreeWidget* list = sheet_->FilesPage()->List();
  ASSERT_GT(list->topLevelItemCount(), 5);
  // Without this flag a list lacking file 6 would pass, as the checks in the loop would not run.
  bool sysConfig = false;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    if (row->text(0) == "6") {
      sysConfig = true;
      EXPECT_EQ(row->text(1).toStdString(), "SysConfig");
      EXPECT_EQ(row->text(3).toStdString(), "1");
    }
  }
  EXPECT_TRUE(sysConfig);
  const std::string free = Field(sheet_->FilesPage(), kIdDiagFreeSpace);
  EXPECT_NE(free, "NA");
  EXPECT_NE(free.find('%'), std::string::npos) << free;
  Picture("target_diag_files.png");

  ASSERT_TRUE(link_.Instrument().File(6));
  sheet_->FilesPage()->EraseAll();
  // Other prompts may come between the question and the closing message, so only the first and the
  // last are compared.
  ASSERT_GE(link_.Prompts().AskedCount(), 2u);
  const std::vector<PromptRequest> asked = link_.Prompts().Asked();
  EXPECT_EQ(asked[0].text, "Are you sure you want to erase all files?");
  // The second button is the default, so pressing Enter at the question does not pick the first
  // one.
  EXPECT_EQ(asked[0].type & MB_DEFMASK, MB_DEFBUTTON2);
  EXPECT_EQ(asked.back().text, "All files were erased; the flowmeter restarts.");
  EXPECT_FALSE(link_.Instrument().File(6)) << "the configuration is gone";
}

TEST_F(TargetDiagSheetLineTest, EraseAnsweredNoLeavesTheFiles) {
  // Replaces the fixture's yes for this question; the single prompt counted below shows that no
  // closing message follows a no.
  link_.Prompts().Answer({IDNO});
  sheet_->FilesPage()->EraseAll();
  EXPECT_EQ(link_.Prompts().AskedCount(), 1u);
  EXPECT_TRUE(link_.Instrument().File(6));
}

}  // namespace
