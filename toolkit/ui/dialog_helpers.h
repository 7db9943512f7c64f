// Small services the program's dialogs, pages and panels share: enabling, showing and
// labelling controls, reading numbers from edit boxes, putting a window in a control's
// place. Controls are found by their control id (dialog_controls.h).
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

class ControlIndex;

// Enables or disables one control; nothing happens when it already has that state. A
// control that has the keyboard focus hands it to the next tab stop of its window first,
// so the focus never rests on a disabled control.
void EnableControl(QWidget* control, bool enable);

// Applies EnableControl, or shows or hides, every control of the dialog whose top-left
// corner lies inside the frame control's rectangle shrunk by one pixel on each side, and
// the frame itself. 0 when the dialog has no control with the frame's id, else 1.
int EnableControlsInFrame(QWidget* dialog, int frameId, bool enable);
int ShowControlsInFrame(QWidget* dialog, int frameId, bool show);
// The same under the names the tools and plug-ins use; false when the frame is missing.
inline bool EnableGroup(QWidget* dialog, int frameId, bool enable) {
  return EnableControlsInFrame(dialog, frameId, enable) != 0;
}
inline bool ShowGroup(QWidget* dialog, int frameId, bool show) {
  return ShowControlsInFrame(dialog, frameId, show) != 0;
}

// The text a control shows: an edit's or label's text, a button's caption, a group box's
// title, a combo box's current text, a window's title, or the "text" property of any
// other widget that has one. Empty for widgets without a text.
QString WindowText(const QWidget* control);
// Sets that text. False when the widget has no text to set.
bool SetWindowText(QWidget* control, const QString& text);

// Sets the text only when it differs from the current one, so that an unchanged value
// neither flickers nor raises a change signal. True when the text was written.
bool SetWindowTextIfChanged(QWidget* control, std::string_view text);

// printf-style text (classic locale) into the dialog's control `id` through
// SetWindowTextIfChanged; the numeric displays of every panel use it. False when the
// dialog has no such control or the text was unchanged.
[[gnu::format(printf, 3, 4)]] bool SetDlgItemTextF(QWidget* dialog, int id, const char* format,
                                                   ...);
[[gnu::format(printf, 3, 4)]] bool SetItemTextF(QWidget* dialog, int id, const char* format, ...);
// The same into a control of an index made of the dialog.
[[gnu::format(printf, 3, 4)]] bool SetDlgItemTextF(const ControlIndex& controls, int id,
                                                   const char* format, ...);

// Reads the control's text as a number by the window-text rule (ParseWindowDouble): true
// only when the text is not empty and all of it is the number; `value` is then set.
bool GetWindowDouble(const QWidget* control, double& value);
// GetWindowDouble on the dialog's control `id`; on failure stores `defaultValue` and
// returns false.
bool GetDlgItemDouble(const QWidget* dialog, int id, double& value, double defaultValue);
// The same as a result: the value, or nothing.
std::optional<double> ReadItemFloat(const QWidget* dialog, int id);

// Puts `window` in the place of the dialog's control `id`: the same parent widget,
// rectangle, layout slot and control id; the window is shown and the control destroyed.
// When there is no such control the window is destroyed and false returned. The window
// becomes a child widget even when it was made as a dialog of its own.
bool ReplaceControl(QWidget* dialog, int id, QWidget* window);
inline bool PlaceChildDialog(QWidget* dialog, int placeholderId, QWidget* child) {
  return ReplaceControl(dialog, placeholderId, child);
}
