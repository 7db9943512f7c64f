#include "app/qt_prompt_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/app_test_application.h"

namespace {

// Shows a box of `type` and answers it with `answer` once it is up; returns the result.
int ShowAndAnswer(std::uint32_t type, const std::function<void(QMessageBox&)>& answer,
                  QMessageBox::Icon* icon = nullptr, int* defaultId = nullptr) {
  QtPromptService service;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (icon) *icon = box->icon();
    if (defaultId) {
      const auto buttons = QtPromptService::ButtonsOf(type);
      for (const auto& button : buttons)
        if (box->button(button.standard) == box->defaultButton()) *defaultId = button.id;
    }
    answer(*box);
  });
  PromptRequest request;
  request.text = "text";
  request.caption = "QuorinLink";
  request.type = type;
  return service.Show(request);
}

void Click(QMessageBox& box, QMessageBox::StandardButton button) { box.button(button)->click(); }

struct ButtonCase {
  std::uint32_t type;
  QMessageBox::StandardButton press;
  int expected;
};

TEST(QtPromptService, EveryButtonAnswersWithItsWin32Id) {
  const ButtonCase cases[] = {
      {MB_OK, QMessageBox::Ok, IDOK},
      {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
      {MB_YESNO, QMessageBox::Yes, IDYES},
      {MB_YESNO, QMessageBox::No, IDNO},
      {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
      {MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE},
      {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
      {MB_CANCELTRYCONTINUE, QMessageBox::Retry, IDTRYAGAIN},
      {MB_CANCELTRYCONTINUE, QMessageBox::Ignore, IDCONTINUE},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ShowAndAnswer(c.type, [&](QMessageBox& box) { Click(box, c.press); }), c.expected);
  }
}

TEST(QtPromptService, IconDefaultButtonAndEscapeFollowTheType) {
  struct Case {
    std::uint32_t type;
    QMessageBox::Icon icon;
    int defaultId;
    int escapeId;
  };
  const Case cases[] = {
      {MB_OK, QMessageBox::NoIcon, IDOK, IDOK},
      {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, IDOK, IDOK},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question, IDNO, IDNO},
      {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, QMessageBox::Warning, IDCANCEL, IDCANCEL},
      {MB_OKCANCEL | MB_ICONERROR, QMessageBox::Critical, IDOK, IDCANCEL},
      // A default button the box does not have falls back to the first.
      {MB_OK | MB_DEFBUTTON4, QMessageBox::NoIcon, IDOK, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    QMessageBox::Icon icon{};
    int defaultId = 0;
    const int escaped = ShowAndAnswer(
        c.type, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, &icon, &defaultId);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(defaultId, c.defaultId);
    EXPECT_EQ(escaped, c.escapeId);
  }
}

}  // namespace
