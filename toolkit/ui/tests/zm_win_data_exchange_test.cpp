// Data exchange between dialog controls and fields: the parse and range rules, the focus
// on a failed control, combo boxes, check boxes, radio groups, clearing and snapshots.
#include "toolkit/ui/zm_win_data_exchange.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdint>
#include <vector>

#include "support/control_test_dialog.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

constexpr int kEdit = 1101;
constexpr int kOther = 1102;
constexpr int kCombo = 2194;
constexpr int kCheck = 21101;
constexpr int kRadio1 = 21001;
constexpr int kDate = 1200;

class RecordingExchange : public CZmWinDataExchange {
 public:
  using CZmWinDataExchange::CZmWinDataExchange;
  std::vector<std::pair<int, Failure>> failures;

 protected:
  void OnDataExchangeError(int id, Failure failure) override {
    failures.push_back({id, failure});
    CZmWinDataExchange::OnDataExchangeError(id, failure);
  }
};

class DataExchangeTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&dialog);
    edit = Add<QLineEdit>(layout, kEdit);
    other = Add<QLineEdit>(layout, kOther);
    combo = Add<QComboBox>(layout, kCombo);
    combo->addItem("Alpha", 10);
    combo->addItem("Beta", 20);
    combo->addItem("Gamma", 30);
    check = Add<QCheckBox>(layout, kCheck);
    // The radio group: three buttons in a row of siblings, then another control.
    auto* group = new QWidget(&dialog);
    layout->addWidget(group);
    auto* groupLayout = new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
      radios[i] = new QRadioButton(group);
      SetControlId(radios[i], kRadio1 + i);
      groupLayout->addWidget(radios[i]);
    }
    auto* after = new QCheckBox(group);
    groupLayout->addWidget(after);
    date = Add<QDateTimeEdit>(layout, kDate);
    ShowActive(dialog);
  }

  template <typename T>
  T* Add(QVBoxLayout* layout, int id) {
    auto* control = new T(&dialog);
    SetControlId(control, id);
    layout->addWidget(control);
    return control;
  }

  QDialog dialog;
  RecordingExchange dx{&dialog};
  QLineEdit* edit = nullptr;
  QLineEdit* other = nullptr;
  QComboBox* combo = nullptr;
  QCheckBox* check = nullptr;
  QRadioButton* radios[3] = {};
  QDateTimeEdit* date = nullptr;
};

struct FloatCase {
  const char* text;
  bool ok;
  double value;  // the field after the exchange (it starts at 7)
};

TEST_F(DataExchangeTest, FloatEditsReadByTheExchangeRuleAndKeepTheFieldOnFailure) {
  const FloatCase cases[] = {
      {"1.5 ", true, 1.5}, {"\t2", true, 2.0}, {"0", true, 0.0}, {"-0.25", true, -0.25},
      {"1.5x", false, 7},  {"", false, 7},     {"-0", false, 7}, {"abc", false, 7},
      {"1e400", false, 7}, {"12,5", false, 7},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    other->setFocus();
    dx.failures.clear();
    edit->setText(c.text);
    double field = 7;
    EXPECT_EQ(dx.DdxFloat(kEdit, field, DdxDirection::kFromControls), c.ok);
    EXPECT_EQ(field, c.value);
    if (c.ok) {
      EXPECT_TRUE(dx.failures.empty());
      EXPECT_TRUE(other->hasFocus());
    } else {
      ASSERT_EQ(dx.failures.size(), 1u);
      EXPECT_EQ(dx.failures[0].first, kEdit);
      EXPECT_EQ(dx.failures[0].second, CZmWinDataExchange::Failure::kNotANumber);
      EXPECT_TRUE(edit->hasFocus()) << "the failed control gets the focus";
    }
  }
}

TEST_F(DataExchangeTest, FloatRangesRefuseOnSaveAndBlankOnLoad) {
  using Format = CZmWinDataExchange::FloatFormat;
  float field = 5;
  edit->setText("10.5");
  EXPECT_FALSE(
      dx.DdxFloat(kEdit, field, DdxDirection::kFromControls, Format::Fixed(1), 0.0f, 10.0f));
  EXPECT_EQ(field, 5.0f);
  EXPECT_EQ(dx.failures.back().second, CZmWinDataExchange::Failure::kOutOfRange);
  edit->setText("10");
  EXPECT_TRUE(
      dx.DdxFloat(kEdit, field, DdxDirection::kFromControls, Format::Fixed(1), 0.0f, 10.0f));
  EXPECT_EQ(field, 10.0f);
  // A value beyond what the field's type holds does not parse for it.
  edit->setText("1e39");
  EXPECT_FALSE(dx.DdxFloat(kEdit, field, DdxDirection::kFromControls));

  field = 2.5f;
  EXPECT_TRUE(dx.DdxFloat(kEdit, field, DdxDirection::kToControls, Format::Fixed(3), 0.0f, 10.0f));
  EXPECT_EQ(edit->text(), "2.500");
  field = 12;
  EXPECT_TRUE(dx.DdxFloat(kEdit, field, DdxDirection::kToControls, Format::Fixed(3), 0.0f, 10.0f));
  EXPECT_EQ(edit->text(), "") << "a value out of range is not shown";
  double precise = 0.1;
  EXPECT_TRUE(dx.DdxFloat(kEdit, precise, DdxDirection::kToControls, Format::General(15)));
  EXPECT_EQ(edit->text(), "0.1");
  float single = 0.1f;
  EXPECT_TRUE(dx.DdxFloat(kEdit, single, DdxDirection::kToControls));
  EXPECT_EQ(edit->text(), "0.1") << "a float shows the digits a float holds";
}

TEST_F(DataExchangeTest, IntegerEditsFitTheFieldAndTheRange) {
  std::int16_t small = 1;
  edit->setText("70000");
  EXPECT_FALSE(dx.DdxInt(kEdit, small, DdxDirection::kFromControls));
  EXPECT_EQ(small, 1);
  edit->setText(" -300");
  EXPECT_TRUE(dx.DdxInt(kEdit, small, DdxDirection::kFromControls));
  EXPECT_EQ(small, -300);

  std::uint32_t count = 3;
  edit->setText("12");
  EXPECT_FALSE(dx.DdxInt(kEdit, count, DdxDirection::kFromControls, 1u, 10u));
  EXPECT_EQ(dx.failures.back().second, CZmWinDataExchange::Failure::kOutOfRange);
  EXPECT_EQ(count, 3u);
  edit->setText("4 ");
  EXPECT_FALSE(dx.DdxInt(kEdit, count, DdxDirection::kFromControls, 1u, 10u));
  EXPECT_EQ(dx.failures.back().second, CZmWinDataExchange::Failure::kNotANumber);

  count = 4294967295u;
  EXPECT_TRUE(dx.DdxInt(kEdit, count, DdxDirection::kToControls));
  EXPECT_EQ(edit->text(), "4294967295");
  EXPECT_FALSE(dx.DdxInt(4711, count, DdxDirection::kFromControls)) << "no such control";
}

TEST_F(DataExchangeTest, ComboBoxesByItemDataAndByIndex) {
  std::int32_t id = 20;
  EXPECT_TRUE(dx.DdxComboItemData(kCombo, id, DdxDirection::kToControls));
  EXPECT_EQ(combo->currentIndex(), 1);
  id = 99;
  EXPECT_TRUE(dx.DdxComboItemData(kCombo, id, DdxDirection::kToControls));
  EXPECT_EQ(combo->currentIndex(), -1) << "no item carries 99";
  id = 5;
  EXPECT_TRUE(dx.DdxComboItemData(kCombo, id, DdxDirection::kFromControls));
  EXPECT_EQ(id, 5) << "nothing selected leaves the field";
  EXPECT_TRUE(
      dx.DdxComboItemData(kCombo, id, DdxDirection::kFromControls, std::optional<std::int32_t>(0)));
  EXPECT_EQ(id, 0) << "or stores the none value when one is given";
  combo->setCurrentIndex(2);
  std::uint8_t small = 0;
  EXPECT_TRUE(dx.DdxComboItemData(kCombo, small, DdxDirection::kFromControls));
  EXPECT_EQ(small, 30);

  std::int16_t index = 1;
  EXPECT_TRUE(dx.DdxComboIndex(kCombo, index, DdxDirection::kToControls));
  EXPECT_EQ(combo->currentIndex(), 1);
  index = 3;
  EXPECT_TRUE(dx.DdxComboIndex(kCombo, index, DdxDirection::kToControls));
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_TRUE(dx.DdxComboIndex(kCombo, index, DdxDirection::kFromControls));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(dx.DdxComboIndex(kEdit, index, DdxDirection::kFromControls))
      << "an edit is no combo box";
}

TEST_F(DataExchangeTest, CheckBoxesAndFlagBits) {
  struct Case {
    int field;
    Qt::CheckState shown;
    int saved;
  };
  for (const Case c : {Case{1, Qt::Checked, 1}, Case{2, Qt::PartiallyChecked, 2},
                       Case{0, Qt::Unchecked, 0}, Case{7, Qt::Unchecked, 0}}) {
    SCOPED_TRACE(c.field);
    int field = c.field;
    EXPECT_TRUE(dx.DdxCheck(kCheck, field, DdxDirection::kToControls));
    EXPECT_EQ(check->checkState(), c.shown);
    EXPECT_TRUE(dx.DdxCheck(kCheck, field, DdxDirection::kFromControls));
    EXPECT_EQ(field, c.saved);
  }
  std::uint16_t flags = 0x0101;
  EXPECT_TRUE(dx.DdxCheckFlag(kCheck, flags, std::uint16_t{0x0100}, DdxDirection::kToControls));
  EXPECT_TRUE(check->isChecked());
  check->setChecked(false);
  EXPECT_TRUE(dx.DdxCheckFlag(kCheck, flags, std::uint16_t{0x0100}, DdxDirection::kFromControls));
  EXPECT_EQ(flags, 0x0001) << "only the bit changes";
}

TEST_F(DataExchangeTest, RadioGroupsRunFromTheFirstButtonToTheNextOtherControl) {
  int index = 1;
  EXPECT_TRUE(dx.DdxRadio(kRadio1, index, DdxDirection::kToControls));
  EXPECT_TRUE(radios[1]->isChecked());
  index = -1;
  EXPECT_TRUE(dx.DdxRadio(kRadio1, index, DdxDirection::kToControls));
  for (QRadioButton* radio : radios) EXPECT_FALSE(radio->isChecked()) << "none stays checked";
  EXPECT_TRUE(dx.DdxRadio(kRadio1, index, DdxDirection::kFromControls));
  EXPECT_EQ(index, -1);
  radios[2]->setChecked(true);
  EXPECT_TRUE(dx.DdxRadio(kRadio1, index, DdxDirection::kFromControls));
  EXPECT_EQ(index, 2);
  index = 3;
  EXPECT_TRUE(dx.DdxRadio(kRadio1, index, DdxDirection::kToControls));
  EXPECT_FALSE(radios[2]->isChecked()) << "an index past the group checks none";

  // Buttons of a button group count in the group's order.
  QButtonGroup group;
  group.addButton(radios[2]);
  group.addButton(radios[0]);
  index = 1;
  EXPECT_TRUE(dx.DdxRadio(kRadio1 + 2, index, DdxDirection::kToControls));
  EXPECT_TRUE(radios[0]->isChecked());
}

TEST_F(DataExchangeTest, ClearingEmptyTestsAndSnapshots) {
  edit->setText("1.5");
  combo->setCurrentIndex(0);
  check->setChecked(true);
  radios[0]->setChecked(true);
  EXPECT_FALSE(dx.AllControlsEmpty());
  EXPECT_TRUE(dx.AnyControlEmpty()) << "the second edit is empty";

  dx.TakeSnapshot();
  EXPECT_TRUE(dx.MatchesSnapshot());
  const QDateTime when = date->dateTime();
  edit->setText("2");
  check->setChecked(false);
  radios[1]->setChecked(true);
  date->setDateTime(when.addDays(1));
  EXPECT_FALSE(dx.MatchesSnapshot());
  dx.RestoreSnapshot();
  EXPECT_TRUE(dx.MatchesSnapshot());
  EXPECT_EQ(edit->text(), "1.5");
  EXPECT_TRUE(check->isChecked());
  EXPECT_TRUE(radios[0]->isChecked());
  EXPECT_FALSE(radios[1]->isChecked());
  EXPECT_EQ(date->dateTime(), when);

  dx.ClearControls();
  EXPECT_TRUE(dx.AllControlsEmpty());
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_FALSE(radios[0]->isChecked());
}

TEST_F(DataExchangeTest, TextMovesBothWays) {
  std::string text = "Kanal Ä";
  EXPECT_TRUE(dx.DdxText(kEdit, text, DdxDirection::kToControls));
  EXPECT_EQ(edit->text(), QString::fromUtf8("Kanal Ä"));
  edit->setText("neu");
  EXPECT_TRUE(dx.DdxText(kEdit, text, DdxDirection::kFromControls));
  EXPECT_EQ(text, "neu");
}

}  // namespace
