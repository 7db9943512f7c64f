#include "app/qt_prompt_service.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>
#include <iostream>

#include "app/splash_screen.h"
#include "app/timed_capture.h"

std::vector<QtPromptService::Button> QtPromptService::ButtonsOf(std::uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY},
              {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_CANCELTRYCONTINUE:
      return {{QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Retry, IDTRYAGAIN},
              {QMessageBox::Ignore, IDCONTINUE}};
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon QtPromptService::IconOf(std::uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int QtPromptService::Show(const PromptRequest& request) {
  CloseSplashScreen();
  QWidget* owner = request.owner ? static_cast<QWidget*>(request.owner) : mainWindow_.data();
  QMessageBox box(IconOf(request.type), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QMessageBox::NoButton, owner);
  const std::vector<Button> buttons = ButtonsOf(request.type);
  std::vector<QPushButton*> made;
  for (const Button& button : buttons) made.push_back(box.addButton(button.standard));

  const std::size_t defaultIndex = (request.type & MB_DEFMASK) >> 8;
  box.setDefaultButton(made[defaultIndex < made.size() ? defaultIndex : 0]);
  // Escape and the window's close button answer Cancel where the box has one, OK on a box
  // that has only OK, as Win32 boxes do.
  int escapeId = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].id == IDCANCEL || buttons.size() == 1) {
      box.setEscapeButton(made[i]);
      escapeId = buttons[i].id;
    }
  }
  // A run for a fixed time (the demo, the program's own tests) has nobody to answer: the
  // box says its text on standard error and takes its escape answer after that time.
  if (const auto capture = TimedCaptureFromEnvironment()) {
    std::cerr << "QuorinLink: box '" << request.caption << "': " << request.text << "\n";
    QTimer::singleShot(capture->after, &box, [&box] { box.reject(); });
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (std::size_t i = 0; i < made.size(); ++i)
    if (made[i] == clicked) return buttons[i].id;
  return escapeId != 0 ? escapeId : IDCANCEL;
}
