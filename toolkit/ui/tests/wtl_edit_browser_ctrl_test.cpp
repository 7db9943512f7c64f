// The path field's browse button: its width and place, a click only when pressed and
// released over it, and the looks of its states.
#include "toolkit/ui/wtl_edit_browser_ctrl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "support/control_test_dialog.h"

namespace {

TEST(EditBrowserButton, WidthAndDots) {
  EXPECT_EQ(CWtlEditBrowserCtrl::ButtonWidthFor(20, -1), 16);
  EXPECT_EQ(CWtlEditBrowserCtrl::ButtonWidthFor(19, -1), 15);
  EXPECT_EQ(CWtlEditBrowserCtrl::ButtonWidthFor(20, 30), 30);

  struct Case {
    int width, height, shift;
    int x0, y, size;
  };
  const Case cases[] = {
      {16, 20, 0, 3, 10, 1},  // q 4, e 1: single pixels; a multiple of 4 starts one left
      {15, 20, 0, 4, 10, 1}, {20, 16, 0, 4, 7, 2},  // q 5, e 2: circles of 2
      {20, 16, 1, 5, 8, 2},                         // pressed or engraved: one pixel right and down
      {30, 24, 0, 8, 11, 3},                        // q 7, e 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " shift " << c.shift);
    const auto dots = CWtlEditBrowserCtrl::DotRects(c.width, c.height, c.shift);
    const int q = c.width / 4;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(dots[i], QRect(c.x0 + i * q, c.y, c.size, c.size)) << "dot " << i;
  }
  EXPECT_EQ(CWtlEditBrowserCtrl::GreyOf(QColor(100, 200, 50)), QColor(153, 153, 153));
}

class EditBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&dialog);
    edit = new QLineEdit("/var/log", &dialog);
    other = new QLineEdit(&dialog);
    layout->addWidget(edit);
    layout->addWidget(other);
    ASSERT_TRUE(browser.SubclassWindow(edit));
    ShowActive(dialog);
    const int frame = edit->rect().height() - browser.ClientRect().height();
    edit->setFixedHeight(20 + frame);  // a client area 20 pixels high
    dialog.adjustSize();
    QApplication::processEvents();
  }

  QWidget* Button() const { return edit->childAt(browser.ButtonRect().center()); }

  QDialog dialog;
  QLineEdit* edit = nullptr;
  QLineEdit* other = nullptr;
  CWtlEditBrowserCtrl browser;
};

TEST_F(EditBrowserTest, TheButtonTakesTheRightOfTheClientArea) {
  const QRect client = browser.ClientRect();
  ASSERT_EQ(client.height(), 20);
  const QRect button = browser.ButtonRect();
  EXPECT_EQ(button.width(), 16);
  EXPECT_EQ(button.right(), client.right());
  EXPECT_EQ(button.height(), 20);
  ASSERT_NE(Button(), nullptr);
  EXPECT_EQ(Button()->geometry(), button);
  EXPECT_EQ(edit->textMargins().right(), 16) << "the text ends where the button begins";

  browser.SetButtonWidth(24);
  EXPECT_EQ(browser.ButtonRect().width(), 24);
  EXPECT_EQ(edit->textMargins().right(), 24);
  browser.UnsubclassWindow();
  EXPECT_EQ(edit->textMargins().right(), 0) << "detaching gives the room back";
  EXPECT_EQ(edit->childAt(button.center()), nullptr) << "and the button goes";
}

TEST_F(EditBrowserTest, OnlyAPressAndReleaseOverTheButtonClicks) {
  QSignalSpy clicks(&browser, &CWtlEditBrowserCtrl::browseClicked);
  QWidget* button = Button();
  ASSERT_NE(button, nullptr);
  other->setFocus();
  const QPoint inside = button->rect().center();

  SendMouse(button, QEvent::MouseButtonPress, inside);
  EXPECT_TRUE(edit->hasFocus()) << "a press focuses the field";
  button->grab();
  EXPECT_EQ(browser.State() & ~CWtlEditBrowserCtrl::kStateFlat, CWtlEditBrowserCtrl::kStatePressed);
  SendMouse(button, QEvent::MouseButtonRelease, QPoint(-30, inside.y()));
  EXPECT_EQ(clicks.count(), 0) << "released outside: nothing";
  button->grab();
  EXPECT_EQ(browser.State(), CWtlEditBrowserCtrl::kStateNormal);

  SendMouse(button, QEvent::MouseButtonRelease, inside);
  EXPECT_EQ(clicks.count(), 0) << "a release without a press: nothing";

  SendMouse(button, QEvent::MouseButtonPress, inside);
  SendMouse(button, QEvent::MouseButtonRelease, inside);
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).value<QLineEdit*>(), edit);
}

TEST_F(EditBrowserTest, ADisabledFieldIsEngravedAndSendsNothing) {
  browser.SetFlat(true);
  QWidget* button = Button();
  SendMouse(button, QEvent::MouseButtonPress, button->rect().center());
  edit->setEnabled(false);
  const QImage image = button->grab().toImage();
  EXPECT_EQ(browser.State(), CWtlEditBrowserCtrl::kStateDisabled | CWtlEditBrowserCtrl::kStateFlat)
      << "whatever state was stored last; the flat look is kept";
  const auto dots = CWtlEditBrowserCtrl::DotRects(button->width(), button->height(), 0);
  EXPECT_EQ(image.pixelColor(dots[1].topLeft()), edit->palette().color(QPalette::Dark));

  QSignalSpy clicks(&browser, &CWtlEditBrowserCtrl::browseClicked);
  QTest::mouseClick(button, Qt::LeftButton);  // a disabled widget takes no mouse input
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_FALSE(button->isEnabled());

  edit->setEnabled(true);
  button->grab();
  EXPECT_EQ(browser.State(), CWtlEditBrowserCtrl::kStateNormal | CWtlEditBrowserCtrl::kStateFlat);
}

TEST_F(EditBrowserTest, OneBrowseButtonPerFieldAndEitherMayGoFirst) {
  CWtlEditBrowserCtrl second;
  EXPECT_FALSE(second.SubclassWindow(edit));
  EXPECT_FALSE(second.SubclassWindow(nullptr));

  // Owned by its edit, the control goes with it; a control the owner keeps outlives it.
  auto* owning = new QLineEdit;
  ASSERT_TRUE((new CWtlEditBrowserCtrl(owning))->SubclassWindow(owning));
  delete owning;
  auto* field = new QLineEdit;
  ASSERT_TRUE(second.SubclassWindow(field));
  delete field;
  EXPECT_EQ(second.Edit(), nullptr);
}

}  // namespace
