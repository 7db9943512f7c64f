// Message boxes for the whole program. One installable service shows them: the shell's
// shows a QMessageBox, tests answer from a script (ScriptedPrompt). Flags and results keep
// their Win32 numbers, as callers compare them and settings store them.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/service_slot.h"

// Box type: buttons (low 4 bits), icon, default button, modality.
constexpr std::uint32_t MB_OK = 0x00000000;
constexpr std::uint32_t MB_OKCANCEL = 0x00000001;
constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x00000002;
constexpr std::uint32_t MB_YESNOCANCEL = 0x00000003;
constexpr std::uint32_t MB_YESNO = 0x00000004;
constexpr std::uint32_t MB_RETRYCANCEL = 0x00000005;
constexpr std::uint32_t MB_CANCELTRYCONTINUE = 0x00000006;
constexpr std::uint32_t MB_ICONHAND = 0x00000010;
constexpr std::uint32_t MB_ICONERROR = 0x00000010;
constexpr std::uint32_t MB_ICONSTOP = 0x00000010;
constexpr std::uint32_t MB_ICONQUESTION = 0x00000020;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x00000030;
constexpr std::uint32_t MB_ICONWARNING = 0x00000030;
constexpr std::uint32_t MB_ICONASTERISK = 0x00000040;
constexpr std::uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr std::uint32_t MB_DEFBUTTON1 = 0x00000000;
constexpr std::uint32_t MB_DEFBUTTON2 = 0x00000100;
constexpr std::uint32_t MB_DEFBUTTON3 = 0x00000200;
constexpr std::uint32_t MB_DEFBUTTON4 = 0x00000300;
constexpr std::uint32_t MB_APPLMODAL = 0x00000000;
constexpr std::uint32_t MB_SYSTEMMODAL = 0x00001000;
constexpr std::uint32_t MB_TASKMODAL = 0x00002000;
constexpr std::uint32_t MB_SETFOREGROUND = 0x00010000;
constexpr std::uint32_t MB_TOPMOST = 0x00040000;
constexpr std::uint32_t MB_TYPEMASK = 0x0000000F;
constexpr std::uint32_t MB_ICONMASK = 0x000000F0;
constexpr std::uint32_t MB_DEFMASK = 0x00000F00;

// Button results; 0 means no box was shown.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// String ids the boxes use: the program's name is every caption.
constexpr std::uint32_t kPromptCaptionTextId = 128;

// The window a box belongs to (a QWidget* in the shell); null means the main window.
using PromptOwner = void*;

struct PromptRequest {
  std::string text;
  std::string caption;
  std::uint32_t type = MB_OK;
  PromptOwner owner = nullptr;
  std::uint32_t textId = 0;  // the string id the text came from; 0 for a literal text
};

class IPromptService {
 public:
  virtual ~IPromptService() = default;
  // Shows the box on the user-interface thread and returns the button id (0: not shown).
  virtual int Show(const PromptRequest& request) = 0;
};

// Installs the process-wide service (empty removes it) and returns the previous one.
// Without a service no box is shown and every call returns 0.
std::shared_ptr<IPromptService> SetPromptService(std::shared_ptr<IPromptService> service);

// Installs a service for the life of the object and restores the previous one.
using PromptServiceScope = ServiceScope<IPromptService, &SetPromptService>;

// Shows a box with the given caption. From any thread: a worker's box is shown on the
// user-interface thread (UiSend) while the worker waits for the answer.
int ShowPrompt(PromptRequest request);

// The text of string id `textId` with the program's name as caption; returns the button id.
int MessageBoxById(std::uint32_t textId, std::uint32_t type = MB_OK, PromptOwner owner = nullptr);
// The same with a literal text (UTF-8). Narrow and wide texts are the same here.
int MessageBoxText(std::string_view text, std::uint32_t type = MB_OK, PromptOwner owner = nullptr);
int MessageBoxNarrowText(std::string_view text, std::uint32_t type = MB_OK,
                         PromptOwner owner = nullptr);
// A literal text under the caption of string id `captionId`.
int MessageBoxWithCaption(std::string_view text, std::uint32_t captionId, std::uint32_t type,
                          PromptOwner owner = nullptr);

// What a user-interface boundary shows for a caught exception: the composed message of a
// StreamingException, the string-table text of an IdException, what() of any other.
std::string ExceptionText(const std::exception& error);
// Shows ExceptionText(error) in a box (an IdException by its string id).
int ShowExceptionMessage(const std::exception& error, std::uint32_t type = MB_OK,
                         PromptOwner owner = nullptr);
