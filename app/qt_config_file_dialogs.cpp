/*
 * Answers the configuration commands' questions with a modal file dialog and the live keyboard
 * state. AskPath may be called from any thread: it runs the dialog directly on the user-interface
 * thread and otherwise sends it there.
 */
#include "app/qt_config_file_dialogs.h"

#include <QApplication>
#include <QGuiApplication>

#include "toolkit/prompt.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/zm_set_dir.h"
#include "toolkit/ui_hooks.h"

namespace {

std::optional<std::string> AskOnUiThread(const ConfigFileQuestion& question) {
  // The dialog opens in the folder remembered under the key and remembers the new one.
  std::optional<CZmSetDir> folder;
  // Without a key the optional stays empty and no folder is remembered.
  if (!question.folderKey.empty()) folder.emplace(question.folderKey, FolderMemory::kRemember);
  const std::uint32_t flags =
      OFN_HIDEREADONLY | (question.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  CFileDialogZm dialog(
      question.save ? FileDialogKind::kSave : FileDialogKind::kOpen,
      question.defaultExtension.empty() ? nullptr : question.defaultExtension.c_str(), nullptr,
      flags, question.filter.c_str(), QApplication::activeWindow());
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.GetPathName();
}

}  // namespace

KeyModifiers QtConfigFileDialogs::HeldKeys() {
  // Asks for the state at this moment; keyboardModifiers() would give the state as of the last
  // event Qt handled.
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return {held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier)};
}

std::optional<std::string> QtConfigFileDialogs::AskPath(const ConfigFileQuestion& question) {
  if (IsUiThread()) return AskOnUiThread(question);
  std::optional<std::string> path;
  // Capturing the local by reference relies on UiSend waiting for the call. If the dialog is
  // cancelled, the path stays empty.
  UiSend([&] { path = AskOnUiThread(question); });
  return path;
}
