// Dialog and window helpers: enabling with the focus moved on, controls inside a frame,
// texts set only when changed, numbers read from controls, formatting in the classic
// locale, putting a window in a control's place, list-view columns and cells, sheet
// buttons.
#include "toolkit/ui/dialog_helpers.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <clocale>
#include <string>

#include "support/control_test_dialog.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/format_string.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_buttons.h"

namespace {

// Creates a control at an exact rectangle, outside any layout. The parent owns it. Id 0 serves for
// controls that a test reaches by pointer rather than by id.
template <typename T>
T* Place(QWidget* parent, int id, QRect geometry) {
  auto* control = new T(parent);
  SetControlId(control, id);
  control->setGeometry(geometry);
  return control;
}

// Each test starts with a new, empty dialog. Controls made as its children are deleted with it, so
// the tests clean up only what has no parent.
class DialogHelpersTest : public testing::Test {
 protected:
  QDialog dialog;
};

TEST_F(DialogHelpersTest, DisablingTheFocusedControlHandsTheFocusOn) {
  auto* layout = new QVBoxLayout(&dialog);
  QLineEdit* first = new QLineEdit(&dialog);
  QLineEdit* second = new QLineEdit(&dialog);
  QLabel* label = new QLabel("no tab stop", &dialog);
  QLineEdit* third = new QLineEdit(&dialog);
  for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                     static_cast<QWidget*>(label), static_cast<QWidget*>(third)})
    layout->addWidget(w);
  ShowActive(dialog);

  second->setFocus();
  // With third disabled and the label taking no focus, the search that starts at second has to
  // pass both and wrap round to first.
  third->setEnabled(false);
  EnableControl(second, false);
  EXPECT_FALSE(second->isEnabled());
  EXPECT_TRUE(first->hasFocus()) << "the next enabled tab stop, wrapping round";

  // Enabling an enabled control, or disabling a disabled one, changes nothing.
  EnableControl(first, true);
  EXPECT_TRUE(first->hasFocus());
  EnableControl(second, false);
  EnableControl(second, true);
  EXPECT_TRUE(second->isEnabled());
  // Enabling second again does not pull the focus back to it.
  EXPECT_TRUE(first->hasFocus());
}

TEST_F(DialogHelpersTest, ControlsInAFrameAreChosenByTheirTopLeftCorner) {
  constexpr int kFrame = 1167;
  Place<QGroupBox>(&dialog, kFrame, QRect(10, 10, 100, 100));
  struct Case {
    const char* name;
    QRect geometry;
    bool inside;
  };
  // The frame covers pixels 10 to 109 each way. Shrunk by one pixel on every side it accepts
  // corners from 11 to 108, so (108, 108) is in and x = 109 is out. Size plays no part: the last
  // control overlaps the frame, but its corner at (0, 0) lies outside.
  const Case cases[] = {
      {"well inside", QRect(50, 50, 20, 20), true},
      {"just inside the shrunk frame", QRect(11, 11, 20, 20), true},
      {"on the frame's edge", QRect(10, 10, 20, 20), false},
      {"last pixel inside", QRect(108, 108, 5, 5), true},
      {"past the shrunk frame", QRect(109, 50, 5, 5), false},
      {"outside, reaching in", QRect(0, 0, 60, 60), false},
  };
  std::vector<QLineEdit*> edits;
  for (const Case& c : cases) edits.push_back(Place<QLineEdit>(&dialog, 0, c.geometry));
  // A control that is a child of the group box itself counts as inside.
  QGroupBox* frame = FindControlAs<QGroupBox>(&dialog, kFrame);
  // The rectangle is relative to the group box, which puts this corner at (30, 30) in the dialog.
  auto* nested = Place<QLineEdit>(frame, 0, QRect(20, 20, 30, 20));
  dialog.resize(300, 300);
  ShowActive(dialog);

  // The result 1 is no count of controls: five end up disabled here, namely three edits, the
  // nested edit and the frame.
  EXPECT_EQ(EnableControlsInFrame(&dialog, kFrame, false), 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(edits[i]->isEnabled(), !cases[i].inside) << cases[i].name;
  EXPECT_FALSE(frame->isEnabled()) << "the frame itself is part of the group";
  EXPECT_FALSE(nested->isEnabled());
  EXPECT_TRUE(EnableGroup(&dialog, kFrame, true));
  for (QLineEdit* edit : edits) EXPECT_TRUE(edit->isEnabled());

  EXPECT_TRUE(ShowGroup(&dialog, kFrame, false));
  // isVisible() is true only while the dialog itself is on screen, so this check depends on the
  // earlier ShowActive.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(edits[i]->isVisible(), !cases[i].inside) << cases[i].name;
  EXPECT_EQ(ShowControlsInFrame(&dialog, 4711, true), 0) << "no such frame";
  EXPECT_FALSE(EnableGroup(&dialog, 4711, true));
}

TEST_F(DialogHelpersTest, AnUnchangedTextIsNotSetAgain) {
  auto* edit = Place<QLineEdit>(&dialog, 1024, QRect(0, 0, 100, 20));
  QSignalSpy changes(edit, &QLineEdit::textChanged);
  // True means the text was written; an equal text or a missing control gives false.
  EXPECT_TRUE(SetDlgItemTextF(&dialog, 1024, "%d of %d", 3, 12));
  EXPECT_EQ(edit->text(), "3 of 12");
  EXPECT_FALSE(SetDlgItemTextF(&dialog, 1024, "%d of %d", 3, 12));
  // The comparison is with the finished text, so a plain string equal to the formatted one is
  // skipped too.
  EXPECT_FALSE(SetWindowTextIfChanged(edit, "3 of 12"));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(SetItemTextF(&dialog, 1024, "%s", "4 of 12"));
  EXPECT_EQ(changes.count(), 2);
  EXPECT_FALSE(SetDlgItemTextF(&dialog, 4711, "%d", 1)) << "no such control";
}

TEST_F(DialogHelpersTest, NumbersAreFormattedInTheClassicLocaleWhateverTheProcessUses) {
  // Copied into a string at once, because a later setlocale call may overwrite the buffer behind
  // the returned pointer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
  auto* edit = Place<QLineEdit>(&dialog, 1, QRect(0, 0, 100, 20));
  SetDlgItemTextF(&dialog, 1, "%.2f", 12.5);
  const QString shown = edit->text();
  const std::string long_text = FormatString("%0500d|%.3f", 7, 1.25);
  // Restored before the checks: a failing ASSERT leaves the test at once and would otherwise pass
  // the German locale on to the tests that follow.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(shown, "12.50");
  // 500 digits, the bar and the five characters of 1.250 make 506. The size is asserted first
  // because substr throws when its start lies past the end.
  ASSERT_EQ(long_text.size(), 506u) << "longer than any first buffer";
  EXPECT_EQ(long_text.substr(494), "000007|1.250");
}

TEST_F(DialogHelpersTest, ReadingADoubleNeedsTheWholeText) {
  auto* edit = Place<QLineEdit>(&dialog, 1121, QRect(0, 0, 100, 20));
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // A leading blank is accepted and a trailing one refused, so a number has to run to the very end
  // of the text.
  for (const Case& c : {Case{"1.5", true, 1.5}, Case{" 1.5", true, 1.5}, Case{"1.5 ", false, -1},
                        Case{"", false, -1}, Case{"x", false, -1}}) {
    SCOPED_TRACE(c.text);
    edit->setText(c.text);
    // Starts at 0, a value no case expects, so a failed read passes only if the call itself stores
    // the default -1.
    double value = 0;
    EXPECT_EQ(GetDlgItemDouble(&dialog, 1121, value, -1), c.ok);
    EXPECT_EQ(value, c.value) << "the default on failure";
    EXPECT_EQ(ReadItemFloat(&dialog, 1121).has_value(), c.ok);
  }
  double value = 0;
  EXPECT_FALSE(GetDlgItemDouble(&dialog, 4711, value, 2.5));
  EXPECT_EQ(value, 2.5);
}

TEST_F(DialogHelpersTest, AWindowTakesAControlsPlaceOrIsDestroyed) {
  auto* layout = new QVBoxLayout(&dialog);
  auto* above = new QLabel("above", &dialog);
  auto* placeholder = new QLabel("placeholder", &dialog);
  SetControlId(placeholder, 1000);
  layout->addWidget(above);
  layout->addWidget(placeholder);
  dialog.resize(200, 200);
  ShowActive(dialog);
  // Read after showing, when the layout has settled the rectangle, and before the call that
  // destroys the placeholder.
  const QRect where = placeholder->geometry();
  // A QPointer turns null when its object is deleted, so the deletion can be checked without
  // touching freed memory.
  QPointer<QLabel> old = placeholder;

  auto* child = new QDialog;  // a child dialog made as a window of its own
  ASSERT_TRUE(PlaceChildDialog(&dialog, 1000, child));
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(child->parentWidget(), &dialog);
  EXPECT_FALSE(child->isWindow());
  // The child takes over the placeholder's rectangle, id and layout slot, so code that knows only
  // the id 1000 can go on using it.
  EXPECT_EQ(child->geometry(), where);
  EXPECT_EQ(ControlId(child), 1000);
  EXPECT_EQ(layout->indexOf(child), 1);
  EXPECT_TRUE(child->isVisible());

  // The call takes ownership even when it fails, so a caller must not use or delete the window
  // afterwards.
  QPointer<QWidget> stray = new QWidget;
  EXPECT_FALSE(ReplaceControl(&dialog, 4711, stray));
  EXPECT_TRUE(stray.isNull()) << "no control: the window is destroyed";
}

TEST(ListViewColumns, ProportionalWidthsGiveTheLastColumnTheRest) {
  struct Case {
    std::vector<int> weights;
    int width;
    std::vector<int> expected;
  };
  // Shares are rounded down and the last column takes what is left: 100 * 1 / 3 gives 33 twice,
  // leaving 34. In the last case weight times width is 100,000,000,000, which a 32-bit product
  // could not hold.
  const Case cases[] = {
      {{1, 1, 2}, 400, {100, 100, 200}},
      {{1, 1, 1}, 100, {33, 33, 34}},
      {{3}, 250, {250}},
      {{0, 0}, 100, {50, 50}},  // no weights at all: equal shares, no division by zero
      {{1000000, 1000000}, 100000, {50000, 50000}},
  };
  for (const Case& c : cases) EXPECT_EQ(ProportionalColumnWidths(c.weights, c.width), c.expected);
}

TEST_F(DialogHelpersTest, ListViewColumnsAndCells) {
  SetProgramTextLookup([](std::uint32_t id) -> std::optional<std::string> {
    if (id == 18100) return "Value";
    return std::nullopt;
  });
  QTreeWidget view;
  view.resize(420, 200);
  view.show();
  const int client = view.viewport()->width();
  const ListViewColumn columns[] = {
      {"Name", 1}, {TextRef::Id(18100), 1, LVCFMT_RIGHT}, {"Unit", 2}};
  InsertListViewColumns(&view, columns, true);
  // The lookup is shared by the whole program, so it is removed before the first ASSERT can end
  // the test. The heading still reads "Value" afterwards, which shows that the id is resolved
  // while the columns are inserted.
  SetProgramTextLookup(nullptr);
  ASSERT_EQ(view.columnCount(), 3);
  EXPECT_EQ(view.headerItem()->text(1), "Value");
  // Weights 1, 1 and 2 make four shares. A client width of 418, for example, gives 104, 104 and
  // 210, the last column absorbing the rounding.
  EXPECT_EQ(view.header()->sectionSize(0), client / 4);
  EXPECT_EQ(view.header()->sectionSize(2), client - 2 * (client / 4));

  // A text for column 0 inserts a new row and returns its index, so the second call pushes "first"
  // down to row 1. Other columns fill a cell of an existing row, and -1 reports that the row or
  // column does not exist.
  EXPECT_EQ(SetListViewItemText(&view, 0, 0, "first"), 0);
  EXPECT_EQ(SetListViewItemText(&view, 0, 0, "before"), 0);
  EXPECT_EQ(SetListViewItemText(&view, 9, 0, "last"), 2) << "past the end appends";
  EXPECT_EQ(SetListViewItemTextF(&view, 1, 2, "%.1f m", 2.25), 1);
  EXPECT_EQ(SetListViewItemText(&view, 1, 3, "no column"), -1);
  EXPECT_EQ(SetListViewItemText(&view, 5, 1, "no row"), -1);
  EXPECT_EQ(view.topLevelItem(0)->text(0), "before");
  EXPECT_EQ(view.topLevelItem(1)->text(0), "first");
  // 2.25 is exact in binary and thus a true tie, which rounds to the even digit: 2.2, not 2.3.
  EXPECT_EQ(view.topLevelItem(1)->text(2), "2.2 m");
}

TEST_F(DialogHelpersTest, SheetButtonsGoLeftOfTheButtonsAndBeforeOkInTheTabOrder) {
  auto* layout = new QVBoxLayout(&dialog);
  auto* tabs = new QTabWidget(&dialog);
  tabs->addTab(new QLineEdit, "Page");
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(tabs);
  layout->addWidget(box);
  const SheetButton descriptions[] = {{3001, "Defaults", 0, 0},
                                      {3002, "Load...", WS_DISABLED, 120}};
  // Because the layout is vertical, the button box's slot becomes a horizontal line that holds the
  // two new buttons and then the box.
  const std::vector<QPushButton*> buttons = AddSheetButtons(&dialog, descriptions);
  ShowActive(dialog);
  ASSERT_EQ(buttons.size(), 2u);
  QPushButton* ok = box->button(QDialogButtonBox::Ok);
  EXPECT_EQ(buttons[0]->text(), "Defaults");
  EXPECT_EQ(ControlId(buttons[1]), 3002);
  EXPECT_FALSE(buttons[1]->isEnabled());
  EXPECT_EQ(buttons[0]->nextInFocusChain(), buttons[1]);
  EXPECT_EQ(buttons[1]->nextInFocusChain(), ok);
  // The new buttons are children of the dialog while OK belongs to the button box, so both
  // positions are mapped to the dialog before they are compared.
  EXPECT_LT(buttons[0]->mapTo(&dialog, QPoint()).x(), ok->mapTo(&dialog, QPoint()).x());
}

TEST_F(DialogHelpersTest, SheetButtonsWithoutLayoutsArePlacedByHand) {
  Place<QTabWidget>(&dialog, 12320, QRect(7, 7, 300, 200));
  auto* ok = Place<QPushButton>(&dialog, 1, QRect(150, 215, 75, 23));
  Place<QPushButton>(&dialog, 2, QRect(231, 215, 75, 23));
  const SheetButton descriptions[] = {{3001, "A", 0, 0}, {3002, "B", 0, 40}, {3003, "C", 0, 0}};
  const std::vector<QPushButton*> buttons = AddSheetButtons(&dialog, descriptions);
  ASSERT_EQ(buttons.size(), 3u);
  // The row starts at the tab widget's left edge, 7. The gap is 231 - 150 - 75 = 6, so B starts at
  // 7 + 75 + 6 = 88 and C at 88 + 40 + 6 = 134.
  EXPECT_EQ(buttons[0]->geometry(), QRect(7, 215, 75, 23)) << "OK's width, top and height";
  EXPECT_EQ(buttons[1]->geometry(), QRect(88, 215, 40, 23)) << "after the OK-Cancel gap of 6";
  EXPECT_EQ(buttons[2]->geometry(), QRect(134, 215, 75, 23));
  EXPECT_EQ(buttons[2]->nextInFocusChain(), ok);
  EXPECT_TRUE(AddSheetButtons(new QWidget, descriptions).empty()) << "a sheet without OK";
}

}  // namespace

// One walk finds what FindControl finds: controls inside containers, the first of two
// with one id, nothing of a window of its own; and the texts go in only when changed.
TEST_F(DialogHelpersTest, AControlIndexFindsWhatFindControlFinds) {
  QWidget window;
  auto* first = new QLabel(&window);
  SetControlId(first, 10);
  auto* box = new QGroupBox(&window);
  auto* nested = new QLineEdit(box);
  SetControlId(nested, 11);
  auto* second = new QLabel(box);
  SetControlId(second, 10);
  // Owned by the window, but the Qt::Window flag makes it a window of its own, so the search must
  // not descend into it.
  auto* popup = new QWidget(&window, Qt::Window);
  SetControlId(new QLabel(popup), 12);

  const ControlIndex controls(&window);
  // The ids cover a duplicate, a nested control, one in a separate window and one that is absent.
  // The two checks below pin the results themselves, since both lookups could be wrong in the same
  // way.
  for (int id : {10, 11, 12, 13}) EXPECT_EQ(controls.Find(id), FindControl(&window, id)) << id;
  EXPECT_EQ(controls.Find(10), first);
  EXPECT_EQ(controls.Find(12), nullptr);

  EXPECT_TRUE(SetDlgItemTextF(controls, 11, "%.1f ns", 2.5));
  EXPECT_EQ(nested->text(), "2.5 ns");
  EXPECT_FALSE(SetDlgItemTextF(controls, 11, "%.1f ns", 2.5)) << "unchanged";
  EXPECT_FALSE(SetDlgItemTextF(controls, 13, "%d", 1)) << "no such control";
}
