// The progress window: the parent disabled while it is open, the counter, the caption,
// and Cancel raising a flag that CheckCancel reports once.
#include "toolkit/ui/progress_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include "support/control_test_dialog.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

QString ControlText(const CProgressDialog& progress, int id) {
  auto* label = FindControlAs<QLabel>(progress.Window(), id);
  return label ? label->text() : QString("<missing>");
}

class ProgressDialogTest : public testing::Test {
 protected:
  void SetUp() override { ShowActive(mainWindow); }
  QWidget mainWindow;
};

TEST_F(ProgressDialogTest, TheParentIsDisabledOnlyWhileTheWindowIsOpen) {
  {
    CProgressDialog progress("Reading Files");
    ASSERT_TRUE(progress.Create(&mainWindow));
    EXPECT_FALSE(progress.Create(&mainWindow)) << "one window per object";
    EXPECT_TRUE(CProgressDialog::IsAnyOpen());
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(progress.Window()->isEnabled()) << "its own Cancel still works";
    EXPECT_TRUE(progress.Window()->isVisible());
    EXPECT_EQ(progress.Window()->windowTitle(), "Reading Files");
    EXPECT_EQ(ControlText(progress, CProgressDialog::kIdCounter), "-");
  }  // the destructor closes it
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_FALSE(CProgressDialog::IsAnyOpen());

  // A parent that was disabled already stays disabled.
  mainWindow.setEnabled(false);
  CProgressDialog progress("Cloning");
  ASSERT_TRUE(progress.Create(&mainWindow));
  progress.Close();
  EXPECT_FALSE(mainWindow.isEnabled());
  EXPECT_EQ(progress.Window(), nullptr);

  // A parent that goes first takes the window with it; the object still closes cleanly.
  auto* shortLived = new QWidget;
  CProgressDialog orphan("Orphan");
  ASSERT_TRUE(orphan.Create(shortLived));
  delete shortLived;
  EXPECT_EQ(orphan.Window(), nullptr);
  orphan.SetPos(5);
  EXPECT_FALSE(orphan.CheckCancel());
  orphan.Close();
  EXPECT_FALSE(CProgressDialog::IsAnyOpen());
}

TEST_F(ProgressDialogTest, PositionsShowAsNOfM) {
  CProgressDialog progress("Writing Files");
  ASSERT_TRUE(progress.Create(&mainWindow));
  progress.SetRange(0, 12);
  progress.SetMessage("Writing file 5");
  EXPECT_EQ(progress.SetPos(3), 0) << "the previous position";
  EXPECT_EQ(ControlText(progress, CProgressDialog::kIdCounter), "3 of 12");
  EXPECT_EQ(ControlText(progress, CProgressDialog::kIdMessage), "Writing file 5");
  EXPECT_EQ(progress.SetPos(3), 3);
  EXPECT_EQ(progress.SetPos(12), 3);
  EXPECT_EQ(ControlText(progress, CProgressDialog::kIdCounter), "12 of 12");
  EXPECT_EQ(FindControlAs<QProgressBar>(progress.Window(), CProgressDialog::kIdProgress)->value(),
            12);
}

TEST_F(ProgressDialogTest, CancelIsReportedOnceAndLeavesTheWindowOpen) {
  CProgressDialog progress("Writing Files");
  ASSERT_TRUE(progress.Create(&mainWindow));
  EXPECT_FALSE(progress.CheckCancel());
  auto* cancel = FindControlAs<QAbstractButton>(progress.Window(), kIdCancel);
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  SendKey(progress.Window(), Qt::Key_Escape);  // a second cancel before the check
  EXPECT_TRUE(progress.CheckCancel());
  EXPECT_FALSE(progress.CheckCancel());
  EXPECT_TRUE(progress.Window()->isVisible()) << "closing is the caller's";

  progress.Window()->close();  // the window's close button cancels as well
  EXPECT_TRUE(progress.CheckCancel());
  EXPECT_TRUE(progress.Window()->isVisible());

  // A press still waiting in the event queue is seen: CheckCancel handles it first.
  QTimer::singleShot(0, cancel, &QAbstractButton::click);
  EXPECT_TRUE(progress.CheckCancel());
}

TEST_F(ProgressDialogTest, ACaptionIdIsLookedUpAndTheCounterFormatMayBeReplaced) {
  SetProgramTextLookup([](std::uint32_t id) -> std::optional<std::string> {
    if (id == 18300) return "Flash Clone";
    if (id == kTextProgressCount) return "%ld von %ld (%)";
    return std::nullopt;
  });
  CProgressDialog progress(TextRef::Id(18300));
  ASSERT_TRUE(progress.Create(&mainWindow));
  progress.SetRange(0, 40);
  progress.SetPos(7);
  const QString caption = progress.Window()->windowTitle();
  const QString counter = ControlText(progress, CProgressDialog::kIdCounter);
  SetProgramTextLookup(nullptr);
  EXPECT_EQ(caption, "Flash Clone");
  EXPECT_EQ(counter, "7 von 40 (%)") << "a table text never reaches printf";
}

}  // namespace
