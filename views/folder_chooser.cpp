/*
 * Asks for a folder through the installed chooser or, when none is set, through Qt's standard
 * dialog.
 */
#include "views/folder_chooser.h"

#include <QFileDialog>
#include <utility>

namespace {

FolderChooser& Installed() {
  // Created on first use, so a chooser can be installed even during static initialisation.
  static FolderChooser chooser;
  return chooser;
}

}  // namespace

std::optional<std::string> ChooseFolder(QWidget* owner, const QString& title,
                                        const std::string& start) {
  if (Installed()) return Installed()(owner, title, start);
  const QString folder = QFileDialog::getExistingDirectory(
      owner, title, QString::fromStdString(start), QFileDialog::ShowDirsOnly);
  // Qt reports Cancel as an empty string.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
  return std::exchange(Installed(), std::move(chooser));
}
