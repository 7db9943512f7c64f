/*
 * Checks the splash screen, the message box service, the version texts, the About box and the rich
 * text box against real Qt widgets. The window tests share a fixture with a main window that
 * starts hidden, faked modifier keys and a splash interval of 3000 ms. The splash is reached
 * through a global getter, so the fixture closes it after each test to keep it out of the next
 * one. Whatever shapes the splash, such as the interval or a held key, is set before
 * ShowSplashScreen; the tests then wait in the event loop for it to go.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <memory>

#include "app/about_dlg.h"
#include "app/program_resources.h"
#include "app/program_version.h"
#include "app/qt_prompt_service.h"
#include "app/splash_screen.h"
#include "config/config_file_dialogs.h"
#include "support/app_test_application.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/rich_edit_dialog.h"

namespace {

using namespace std::chrono_literals;

// The Shift and Ctrl keys as a test sets them.
class HeldKeysFake : public IConfigFileDialogs {
 public:
  // Tests write this directly; HeldKeys returns its value at the time of the call.
  KeyModifiers keys;
  KeyModifiers HeldKeys() override { return keys; }
  std::optional<std::string> AskPath(const ConfigFileQuestion&) override { return std::nullopt; }
};

// Made first, so that the fixture's widgets have their application.
struct WithApplication {};

class ShellWindows : public ::testing::Test, private WithApplication {
 protected:
  void SetUp() override {
    InstallProgramStrings();
    SetSplashScreenInterval(3000ms);
  }
  // Runs before the fixture's members are destroyed, so a splash still open is closed while main_
  // exists.
  void TearDown() override { CloseSplashScreen(); }

  // Must stay above keysScope_, which is initialized from it and, being destroyed first, ends its
  // scope while the fixture still holds the fake.
  std::shared_ptr<HeldKeysFake> keys_ = std::make_shared<HeldKeysFake>();
  ConfigFileDialogsScope keysScope_{keys_};
  QMainWindow main_;
};

TEST_F(ShellWindows, TheSplashHidesTheMainWindowUntilItsTimeIsUp) {
  // Replaces the 3000 ms from SetUp, so the splash times out by itself soon after the checks
  // below.
  SetSplashScreenInterval(50ms);
  main_.show();
  ShowSplashScreen(&main_);
  CSplashScreen* splash = GetSplashScreen();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_FALSE(main_.isVisible());
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(splash->size(), LoadProgramPicture(kBrandingPictureId).size());
  // A second call while one is shown changes nothing.
  ShowSplashScreen(&main_);
  EXPECT_EQ(GetSplashScreen(), splash);

  EXPECT_TRUE(QTest::qWaitFor([] { return GetSplashScreen() == nullptr; }, 5000));
  EXPECT_TRUE(main_.isVisible());
}

TEST_F(ShellWindows, AClickShortensTheSplashAndShiftKeepsItFromStayingOnTop) {
  // Set before the splash is made, because its window flags are checked right after it is shown.
  keys_->keys.shift = true;
  ShowSplashScreen(&main_);
  CSplashScreen* splash = GetSplashScreen();
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(splash->CloseInterval(), 3000);
  // The right button leaves the interval at 3000 ms; only the left click below cuts it to 100 ms.
  QTest::mouseClick(splash, Qt::RightButton);
  EXPECT_EQ(splash->CloseInterval(), 3000);
  QTest::mouseClick(splash, Qt::LeftButton);
  EXPECT_EQ(splash->CloseInterval(), 100);
  EXPECT_TRUE(QTest::qWaitFor([] { return GetSplashScreen() == nullptr; }, 5000));
}

TEST_F(ShellWindows, AMessageBoxClosesTheSplashAndShowsTheMainWindow) {
  ShowSplashScreen(&main_);
  ASSERT_NE(GetSplashScreen(), nullptr);
  ASSERT_FALSE(main_.isVisible());
  QtPromptService prompt;
  prompt.SetMainWindow(&main_);
  bool splashGoneWhenShown = false;
  QWidget* boxParent = nullptr;
  // Show blocks until the box is answered, so the answer is queued beforehand and runs in the
  // box's own event loop. The splash and the main window are examined there, while the box is
  // still open.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    splashGoneWhenShown = GetSplashScreen() == nullptr && main_.isVisible();
    boxParent = box->parentWidget();
    box->defaultButton()->click();
  });
  PromptRequest request;
  request.text = "Loading";
  request.caption = "QuorinLink";
  EXPECT_EQ(prompt.Show(request), IDOK);
  EXPECT_TRUE(splashGoneWhenShown);
  EXPECT_EQ(boxParent, &main_);
}

TEST(ProgramVersion, TextsOfTheVersionAndTheFallback) {
  // The last two parts are padded to four digits, so 401 becomes 0401. The short text keeps just
  // those two parts, and is empty when the text lacks them.
  EXPECT_EQ(VersionText({4, 10, 2010, 401}), "Version 4.10.2010.0401");
  EXPECT_EQ(ShortVersionText(VersionText({4, 10, 2010, 401})), "2010.0401");
  EXPECT_EQ(VersionText({3, 10, 0, 0}), "Version 3.10.0000.0000");
  EXPECT_EQ(ShortVersionText(VersionText({3, 10, 0, 0})), "0000.0000");
  EXPECT_EQ(ShortVersionText("Version 4"), "");
  // The test program carries the project's version record.
  const FileVersionParts version = ProgramFileVersion();
  // Only the first two parts are compared, so the later ones can change without breaking the test.
  EXPECT_EQ(version[0], 4);
  EXPECT_EQ(version[1], 10);
}

TEST_F(ShellWindows, TheAboutBoxFollowsThePicturesSize) {
  // The baseline for the comparisons below: a 600 x 300 picture must make the box 260 wider and 92
  // higher than this one, and a 120 x 80 picture 220 narrower and 128 lower.
  const CAboutDlg standard(nullptr, QPixmap(340, 208));
  for (const QSize picture : {QSize(600, 300), QSize(120, 80)}) {
    SCOPED_TRACE(picture.width());
    QPixmap pixmap(picture);
    pixmap.fill(Qt::blue);
    const CAboutDlg about(nullptr, pixmap);
    EXPECT_EQ(about.size() - standard.size(), picture - QSize(340, 208));
    EXPECT_EQ(about.PictureRect().size(), picture);
    EXPECT_EQ(about.PictureRect().topLeft(), standard.PictureRect().topLeft());
    const QWidget* ok = FindControl(&about, kIdOk);
    ASSERT_NE(ok, nullptr);
    // One pixel of tolerance, since the centre of an even width falls between two pixels and is
    // rounded.
    EXPECT_NEAR(ok->geometry().center().x(), about.PictureRect().center().x(), 1);
    EXPECT_EQ(ok->y() - FindControl(&standard, kIdOk)->y(), picture.height() - 208);
    EXPECT_GT(ok->y(), about.PictureRect().bottom());
    EXPECT_LE(ok->geometry().bottom(), about.height());
    EXPECT_EQ(about.windowTitle(), "About");
  }
}

TEST_F(ShellWindows, TheAboutBoxShowsThePictureWithTheVersionInItsCorner) {
  QPixmap black(300, 150);
  black.fill(Qt::black);
  CAboutDlg about(nullptr, black);
  // grab renders the widget into a pixmap, so the box need not be shown.
  const QImage image = about.grab().toImage();
  const QRect picture = about.PictureRect();
  EXPECT_EQ(image.pixelColor(picture.topLeft() + QPoint(5, 5)), QColor(Qt::black));
  // Light green text somewhere in the bottom-right corner of the picture.
  bool green = false;
  // QRect's right and bottom are the last pixels inside the rectangle, hence the inclusive bounds.
  // The low blue limit keeps white or grey text from counting as green.
  for (int y = picture.bottom() - 30; y <= picture.bottom(); ++y)
    for (int x = picture.right() - 150; x <= picture.right(); ++x)
      green |= image.pixelColor(x, y).green() > 200 && image.pixelColor(x, y).blue() < 120;
  EXPECT_TRUE(green);
}

TEST_F(ShellWindows, TheRichTextBoxShowsItsDocumentUnderItsTitle) {
  CRichEditDialog dialog("Kavix Initialization Instuctions", "rtf_kavix_init");
  EXPECT_EQ(dialog.windowTitle(), "Kavix Initialization Instuctions");
  auto* browser = FindControlAs<QTextBrowser>(&dialog, CRichEditDialog::kTextControlId);
  ASSERT_NE(browser, nullptr);
  const QString text = browser->toPlainText();
  EXPECT_TRUE(text.contains("Please read carefully the text below"));
  EXPECT_TRUE(text.contains("unstable and erratic operation"));
  EXPECT_NE(FindControl(&dialog, kIdCancel), nullptr);

  // An unknown document name must still give a box with its text control, only with no text in it.
  CRichEditDialog missing("Title", "NO_SUCH_DOCUMENT");
  EXPECT_TRUE(FindControlAs<QTextBrowser>(&missing, CRichEditDialog::kTextControlId)
                  ->toPlainText()
                  .isEmpty());
}

}  // namespace
