// The folder-selection dialog of the snapshot panels, replaceable so that tests answer it.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// (owner, title, folder to start in) -> the chosen folder, or nothing on Cancel.
using FolderChooser =
    std::function<std::optional<std::string>(QWidget*, const QString&, const std::string&)>;

std::optional<std::string> ChooseFolder(QWidget* owner, const QString& title,
                                        const std::string& start);
// Installs a chooser (null: the standard folder dialog) and returns the previous one.
FolderChooser SetFolderChooser(FolderChooser chooser);
