#include "comm/ui/status_pane_label.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

QColor ToQColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

StatusPaneLabel::StatusPaneLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

void StatusPaneLabel::SetColours(std::int32_t background, std::int32_t text) {
  if (background == background_ && text == text_) return;
  background_ = background;
  text_ = text;
  ApplyColours();
}

void StatusPaneLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A new style or application palette must not wash out the state colours.
  if (event->type() == QEvent::StyleChange) ApplyColours();
}

void StatusPaneLabel::ApplyColours() {
  const QPalette standard = QApplication::palette(this);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, background_ == kNoColour
                                         ? standard.color(QPalette::Window)
                                         : ToQColor(static_cast<COLORREF>(background_)));
  colours.setColor(QPalette::WindowText, text_ == kNoColour
                                             ? standard.color(QPalette::WindowText)
                                             : ToQColor(static_cast<COLORREF>(text_)));
  setPalette(colours);
  setAutoFillBackground(background_ != kNoColour);
  update();
}
