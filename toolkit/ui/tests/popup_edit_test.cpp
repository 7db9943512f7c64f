// The popup field: what opens the popup and with what in it, the owner's answer to the
// entered value, the 0.25 steps, and the real dialog placed below the field.
#include "toolkit/ui/popup_edit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <vector>

#include "support/control_test_dialog.h"
#include "toolkit/prompt.h"
#include "toolkit/ui/control_class_registry.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dlg_popup_edit.h"

namespace {

// Sends keys, double clicks and scroll codes to a CPopupEdit attached to a plain QLineEdit, and
// checks what the popup starts with, what the owner is offered and what the field shows in the
// end. ScriptedPopupEdit replaces the modal run, so OpenPopup finishes without a user: the entered
// text goes from RunPopup to the value handler, whose answer decides whether the field takes it.
// One test runs the real dialog instead, with a timer that presses OK, and the placing on the
// screen is checked with plain rectangles.
constexpr int kField = 1191;

// Answers the popup from a script instead of running it, and records what it showed.
class ScriptedPopupEdit : public CPopupEdit {
 public:
  std::optional<std::string> answer;  // the text to enter and confirm; none cancels
  std::vector<QString> shown;         // what the popup's box held when it opened

 protected:
  int RunPopup(CDlgPopupEdit& dialog) override {
    // Recorded before the answer goes in, as the answer overwrites the box.
    shown.push_back(dialog.Edit()->text());
    if (!answer) return IDCANCEL;
    dialog.Edit()->setText(QString::fromStdString(*answer));
    // No OK button runs here, so the dialog's text is set by hand along with the box.
    dialog.SetText(*answer);
    return IDOK;
  }
};

class PopupEditTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&dialog);
    field = new QLineEdit("12.50", &dialog);
    SetControlId(field, kField);
    layout->addWidget(field);
    ASSERT_TRUE(popup.SubclassWindow(field));
    popup.SetValueHandler([this](int id, const std::string& text) {
      offered.push_back({id, text});
      // True means that the owner has dealt with the value and the field keeps its old text; false
      // lets the field show the new one.
      return ownerTakesOver;
    });
    // The tests send keys and ask for the focus, which a widget can hold only in an active window.
    ShowActive(dialog);
  }

  // Declared before popup and so destroyed after it: the popup field goes while its edit, a child
  // of this dialog, still exists.
  QDialog dialog;
  QLineEdit* field = nullptr;
  ScriptedPopupEdit popup;
  std::vector<std::pair<int, std::string>> offered;
  bool ownerTakesOver = false;
};

TEST_F(PopupEditTest, TypingOrADoubleClickOpensThePopup) {
  popup.answer = "5";
  SendKey(field, Qt::Key_5, "5");
  ASSERT_EQ(popup.shown.size(), 1u);
  EXPECT_EQ(popup.shown[0], "5") << "a typed character starts an empty box";
  EXPECT_EQ(field->text(), "5");

  field->setText("12.50");
  SendMouse(field, QEvent::MouseButtonDblClick, QPoint(5, 5));
  ASSERT_EQ(popup.shown.size(), 2u);
  EXPECT_EQ(popup.shown[1], "12.50") << "a double click starts with the field's text";

  SendKey(field, Qt::Key_Backspace, "\b");
  ASSERT_EQ(popup.shown.size(), 3u);
  EXPECT_EQ(popup.shown[2], "") << "Backspace opens an empty box";

  // Keys that type nothing stay with the field and the dialog, and no typing reaches the
  // field directly.
  SendKey(field, Qt::Key_Return, "\r");
  // Return and Ctrl+C carry control characters as their text, so a key with some text is not
  // enough to open the popup. Backspace carries one as well and does open it.
  SendKey(field, Qt::Key_C, "\x03", Qt::ControlModifier);
  EXPECT_EQ(popup.shown.size(), 3u);
  EXPECT_TRUE(field->isReadOnly());
}

TEST_F(PopupEditTest, TheOwnerMayTakeTheValueOver) {
  popup.answer = "7.5";
  // Called directly, with a null character because no key was typed.
  EXPECT_EQ(popup.OpenPopup(QChar()), IDOK);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], std::make_pair(kField, std::string("7.5")));
  EXPECT_EQ(field->text(), "7.5") << "an owner answering 0 lets the field show it";

  ownerTakesOver = true;
  popup.answer = "9";
  EXPECT_EQ(popup.OpenPopup(QChar(u'9')), IDOK);
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_EQ(field->text(), "7.5") << "a handled value leaves the old text";

  popup.answer.reset();
  EXPECT_EQ(popup.OpenPopup(QChar()), IDCANCEL);
  EXPECT_EQ(offered.size(), 2u) << "Cancel offers nothing";
  EXPECT_EQ(field->text(), "7.5");
}

TEST_F(PopupEditTest, ScrollStepsMoveTheValueByAQuarter) {
  struct Case {
    const char* text;
    int code;
    const char* result;
  };
  // A step adds or takes 0.25, also across zero: 0.1 - 0.25 = -0.15. A leading blank still counts
  // as a number, but a trailing one leaves the text alone, just as letters and an empty field do.
  const Case cases[] = {
      {"12.50", CPopupEdit::SB_LINEUP, "12.75"},
      {"12.50", CPopupEdit::SB_LINEDOWN, "12.25"},
      {" 3", CPopupEdit::SB_LINEUP, "3.25"},
      {"0.1", CPopupEdit::SB_LINEDOWN, "-0.15"},
      {"abc", CPopupEdit::SB_LINEUP, "abc"},
      {"", CPopupEdit::SB_LINEDOWN, ""},
      {"1.5 ", CPopupEdit::SB_LINEUP, "1.5 "},
      {"12.50", 5, "12.50"},  // SB_THUMBTRACK and the other codes do nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    field->setText(c.text);
    // Without a selection beforehand, the one checked below must come from OnVScroll.
    field->deselect();
    popup.OnVScroll(c.code);
    EXPECT_EQ(field->text(), c.result);
    // 0 and 1 are the two line codes. They select the text and take the focus even when it is not
    // a number and stays unchanged.
    if (c.code <= 1) {
      EXPECT_EQ(field->selectedText(), field->text()) << "the whole text is selected";
      EXPECT_TRUE(field->hasFocus());
    }
  }
  field->setText("1.00");
  SendKey(field, Qt::Key_Up);
  EXPECT_EQ(field->text(), "1.25");
  EXPECT_TRUE(popup.shown.empty()) << "stepping opens no popup";
}

TEST_F(PopupEditTest, DetachingGivesTheEditBack) {
  popup.UnsubclassWindow();
  EXPECT_FALSE(field->isReadOnly());
  SendKey(field, Qt::Key_5, "5");
  EXPECT_TRUE(popup.shown.empty());
  // Attached again so that the second popup field meets an edit that is already taken.
  EXPECT_TRUE(popup.SubclassWindow(field));
  CPopupEdit second;
  EXPECT_FALSE(second.SubclassWindow(field)) << "one popup field per edit";

  // The window class makes an edit that owns its popup field; both go together.
  ASSERT_TRUE(RegisterPopupEditClass());
  auto* made = qobject_cast<QLineEdit*>(CreateControlOfClass("PopupEdit", &dialog));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isReadOnly());
  // The popup field is a child of the edit, so Qt deletes it together with the edit.
  EXPECT_NE(made->findChild<CPopupEdit*>(), nullptr);
  delete made;
}

TEST_F(PopupEditTest, TheRealPopupOpensBelowTheField) {
  CPopupEdit real;
  // An edit takes one popup field at a time, so the fixture's has to let go first.
  popup.UnsubclassWindow();
  ASSERT_TRUE(real.SubclassWindow(field));
  // The field's lower left corner in screen coordinates, the form in which a top-level dialog
  // reports its position.
  const QPoint below = field->mapToGlobal(QPoint(0, field->height()));
  QString caption;
  QString boxText;
  QPoint position;
  // Runs inside the popup's modal loop and copies out what the checks need while the dialog is
  // open. Capturing by reference works because OpenPopup does not return before OK is pressed
  // here.
  QTimer::singleShot(0, [&] {
    auto* popupDialog = qobject_cast<CDlgPopupEdit*>(QApplication::activeModalWidget());
    ASSERT_NE(popupDialog, nullptr);
    caption = popupDialog->windowTitle();
    boxText = popupDialog->Edit()->text();
    position = popupDialog->Position();
    ASSERT_EQ(ControlId(popupDialog->Edit()), CDlgPopupEdit::kIdEdit);
    popupDialog->Edit()->setText("8.25");
    // A real click, so the text takes the way from the box through the dialog that the scripted
    // popup skips.
    FindControlAs<QAbstractButton>(popupDialog, kIdOk)->click();
  });
  EXPECT_EQ(real.OpenPopup(QChar(u'8')), IDOK);
  EXPECT_EQ(caption, "Please enter a value");
  EXPECT_EQ(boxText, "8");
  EXPECT_EQ(position, below);
  EXPECT_EQ(field->text(), "8.25");
}

TEST(DlgPopupEdit, StaysOnTheScreen) {
  const QRect screen(0, 0, 1000, 800);
  const QSize size(200, 80);
  // A popup that fits stays put. At 900 a width of 200 would pass 1000, so x becomes 1000 - 200 =
  // 800, and y becomes 800 - 80 = 720; negative positions become 0.
  EXPECT_EQ(CDlgPopupEdit::PlaceOnScreen({100, 100}, size, screen), QPoint(100, 100));
  EXPECT_EQ(CDlgPopupEdit::PlaceOnScreen({900, 780}, size, screen), QPoint(800, 720));
  EXPECT_EQ(CDlgPopupEdit::PlaceOnScreen({-50, -5}, size, screen), QPoint(0, 0));
}

}  // namespace
