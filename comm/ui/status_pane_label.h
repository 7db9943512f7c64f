// A status text on one line, centred, on a solid background: the coloured fields of the
// status bar and of the communication status pane. Colours are Win32 colour values
// (0x00BBGGRR) as the status records keep them; kNoColour leaves the widget's own.
#pragma once

#include <QColor>
#include <QLabel>
#include <cstdint>

#include "toolkit/colour_scheme.h"

inline constexpr std::int32_t kNoColour = -1;

QColor ToQColor(COLORREF colour);

class StatusPaneLabel : public QLabel {
  Q_OBJECT

 public:
  explicit StatusPaneLabel(QWidget* parent = nullptr);

  // Fills the background with `background` (transparent for kNoColour) and draws the text
  // in `text` (the palette's colour for kNoColour).
  void SetColours(std::int32_t background, std::int32_t text = kNoColour);
  std::int32_t Background() const { return background_; }
  std::int32_t TextColour() const { return text_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyColours();

  std::int32_t background_ = kNoColour;
  std::int32_t text_ = kNoColour;
};
