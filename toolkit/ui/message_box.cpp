#include "toolkit/ui/message_box.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <iostream>

std::vector<MessageBoxButton> MessageBoxButtons(std::uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT},
              {QMessageBox::Retry, IDRETRY},
              {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_CANCELTRYCONTINUE:
      return {{QMessageBox::Cancel, IDCANCEL},
              {QMessageBox::Retry, IDTRYAGAIN},
              {QMessageBox::Ignore, IDCONTINUE}};
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon MessageBoxIcon(std::uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int RunMessageBox(const PromptRequest& request, QWidget* owner,
                  std::optional<std::chrono::milliseconds> answerAfter) {
  QMessageBox box(MessageBoxIcon(request.type), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QMessageBox::NoButton, owner);
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(request.type);
  std::vector<QPushButton*> made;
  for (const MessageBoxButton& button : buttons) made.push_back(box.addButton(button.standard));

  const std::size_t defaultIndex = (request.type & MB_DEFMASK) >> 8;
  box.setDefaultButton(made[defaultIndex < made.size() ? defaultIndex : 0]);
  int escapeId = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].id == IDCANCEL || buttons.size() == 1) {
      box.setEscapeButton(made[i]);
      escapeId = buttons[i].id;
    }
  }
  if (answerAfter) {
    std::cerr << "QuorinLink: box '" << request.caption << "': " << request.text << "\n";
    QTimer::singleShot(*answerAfter, &box, [&box] { box.reject(); });
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (std::size_t i = 0; i < made.size(); ++i)
    if (made[i] == clicked) return buttons[i].id;
  return escapeId != 0 ? escapeId : IDCANCEL;
}

int MessageBoxPromptService::Show(const PromptRequest& request) {
  return RunMessageBox(request, static_cast<QWidget*>(request.owner));
}
