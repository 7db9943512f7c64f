// The texts of the plug-in host's dialogs, in one place, and how they are shown: through
// the translated-string front end, so a bound translator can replace them.
#pragma once

#include <QString>

inline constexpr const char* kEditorSelectionCaption = "Editor selection";
inline constexpr const char* kSetAsDefaultText = "Set as default";
inline constexpr const char* kWizardSelectionCaption = "Easy Config Selection";
inline constexpr const char* kWizardSelectionText =
    "Please select the type of installation you have.";
inline constexpr const char* kDontAskAgainText = "Do not ask me again";

QString HmiDialogText(const char* text);
