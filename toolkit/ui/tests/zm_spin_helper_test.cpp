// The spin helper: stepping, clamping and formatting an edit from the up-down control
// after it, custom entries, and the arrows and keys of the real control.
#include "toolkit/ui/zm_spin_helper.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <tuple>
#include <vector>

#include "support/control_test_dialog.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

constexpr int kEdit = 2016;

class SpinHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QHBoxLayout(&dialog);
    edit = new QLineEdit(&dialog);
    SetControlId(edit, kEdit);
    spin = new CUpDownCtrl(&dialog);
    lone = new CUpDownCtrl(&dialog);  // follows the spin, not an edit
    layout->addWidget(edit);
    layout->addWidget(spin);
    layout->addWidget(lone);
  }

  QDialog dialog;
  QLineEdit* edit = nullptr;
  CUpDownCtrl* spin = nullptr;
  CUpDownCtrl* lone = nullptr;
};

struct SpinCase {
  const char* name;
  double minimum, maximum, step;
  int precision;
  const char* text;
  int delta;  // the up-down control's delta: -1 is one click up
  const char* shown;
};

TEST_F(SpinHelperTest, StepsClampAndFormatTheEditsValue) {
  const SpinCase cases[] = {
      {"up to the maximum", 0, 10, 0.5, 1, "9.8", -1, "10.0"},
      {"one step up", 0, 10, 0.5, 1, "2", -1, "2.5"},
      {"two steps down", 0, 10, 0.5, 2, "2", 2, "1.00"},
      {"down to the minimum", 0, 10, 0.5, 1, "0.2", 1, "0.0"},
      {"not a number shows the minimum", 3, 10, 0.5, 1, "abc", -1, "3.0"},
      {"empty shows the minimum", 3, 10, 0.5, 1, "", 5, "3.0"},
      {"a trailing blank is not a number", 3, 10, 0.5, 1, "5 ", -1, "3.0"},
      {"no clamping when min is not below max", 10, 0, 1, 0, "20", -1, "21"},
      {"equal bounds do not clamp either", 5, 5, 1, 0, "20", 3, "17"},
      {"negative range", -50, -10, 2.5, 1, "-11", -1, "-10.0"},
  };
  CZmSpinHelper helper;
  helper.SetDialog(&dialog);
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(c.name);
    helper.AddSpin(kEdit, c.minimum, c.maximum, c.step, c.precision);
    edit->setText(c.text);
    EXPECT_TRUE(helper.OnDeltaPos(spin, c.delta));
    EXPECT_EQ(edit->text().toStdString(), c.shown);
  }
}

TEST_F(SpinHelperTest, EntriesNeedADialogAndAnEditBeforeTheSpin) {
  CZmSpinHelper helper;
  helper.AddSpinInt(kEdit, 0, 100, 5);
  edit->setText("7");
  EXPECT_FALSE(helper.OnDeltaPos(spin, -1)) << "no dialog yet";
  helper.SetDialog(&dialog);
  helper.AddSpinInt(kEdit, 0, 100, 5);
  EXPECT_TRUE(helper.OnDeltaPos(spin, -1));
  EXPECT_EQ(edit->text(), "12");
  EXPECT_FALSE(helper.OnDeltaPos(lone, -1)) << "the window before it is no registered edit";
  ASSERT_NE(helper.Entry(kEdit), nullptr);
  EXPECT_EQ(helper.Entry(kEdit)->spin, spin);

  helper.ShowSpin(kEdit, false);
  EXPECT_TRUE(spin->isHidden());
  helper.EnableSpin(kEdit, false);
  EXPECT_FALSE(spin->isEnabled());
  helper.ShowSpin(4711, false);  // unknown ids are ignored
}

TEST_F(SpinHelperTest, CustomEntriesHandEveryStepOn) {
  CZmSpinHelper helper(&dialog);
  std::vector<std::tuple<int, double, int>> calls;
  helper.SetCustomSpinHandler(
      [&calls](int id, double value, int steps) { calls.emplace_back(id, value, steps); });
  helper.AddCustomSpin(kEdit);
  edit->setText("4.5");
  EXPECT_TRUE(helper.OnDeltaPos(spin, -2));
  edit->setText("n/a");
  EXPECT_TRUE(helper.OnDeltaPos(spin, 1));
  EXPECT_EQ(edit->text(), "n/a") << "a custom entry writes nothing itself";
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_tuple(kEdit, 4.5, 2));
  EXPECT_EQ(calls[1], std::make_tuple(kEdit, 0.0, 0)) << "no number: the minimum, no steps";
}

TEST_F(SpinHelperTest, TheArrowsAndTheEditsKeysStep) {
  CZmSpinHelper helper(&dialog);
  helper.AddSpinInt(kEdit, 0, 10, 1);
  ShowActive(dialog);
  edit->setText("4");
  spin->UpButton()->click();
  EXPECT_EQ(edit->text(), "5");
  spin->DownButton()->click();
  spin->DownButton()->click();
  EXPECT_EQ(edit->text(), "3");
  SendKey(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), "4");
  SendKey(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "3");
  SendKey(edit, Qt::Key_7, "7");
  EXPECT_EQ(edit->text(), "37") << "other keys still type";

  EXPECT_EQ(CUpDownCtrl::AcceleratedSteps(0), 1);
  EXPECT_EQ(CUpDownCtrl::AcceleratedSteps(2000), 5);
  EXPECT_EQ(CUpDownCtrl::AcceleratedSteps(5000), 20);
}

}  // namespace
