// Extra push buttons on a property sheet, in the row of its OK button.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/ui/control_texts.h"

// Style bit of the Win32 window style that the buttons honour.
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;

struct SheetButton {
  int id = 0;               // control id of the new button
  TextRef text;             // literal, or a string id
  std::uint32_t style = 0;  // extra style bits (WS_DISABLED)
  int width = 0;            // pixels; 0 takes the width of the sheet's OK button
};

// Creates one button per description, in order, left of the sheet's buttons: in the
// sheet's button box when OK (control id 1, or the box's OK button) sits in one, else in
// the layout row of OK, else placed by hand from the left edge of the sheet's tab widget at
// OK's top and height, each next one further right by its width plus the gap between OK
// and Cancel. They come in the tab order just before OK, in table order, with the sheet's
// font. Returns the buttons; none when the sheet has no OK button.
std::vector<QPushButton*> AddSheetButtons(QWidget* sheet, std::span<const SheetButton> buttons);
