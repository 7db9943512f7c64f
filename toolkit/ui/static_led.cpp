#include "toolkit/ui/static_led.h"

#include <QPainter>

#include "toolkit/ui/control_texts.h"

CStaticLed::CStaticLed(QWidget* parent) : QWidget(parent) {
  // Only the circle is painted, over whatever the parent drew.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  // The tool-tip shows even while the window is not the active one.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setToolTip(ControlQText(kTextStaticLedToolTip));
}

void CStaticLed::setText(const QString& text) {
  if (state_ != -1 && text == text_) return;
  text_ = text;
  state_ = text.isEmpty() ? 0 : text.front().unicode();
  // One tool-tip, whose text is replaced: the text is cut only where it is long enough.
  setToolTip(text.size() > 2 ? text.mid(2) : QString());
  update();
}

QColor CStaticLed::ColourOf(int state) {
  // COLORREF 0x0000FF (red), 0x00FF00 (green) and 0x5C5C5C (dark grey).
  if (state == '1') return QColor(0xFF, 0x00, 0x00);
  if (state == '0') return QColor(0x00, 0xFF, 0x00);
  return QColor(0x5C, 0x5C, 0x5C);
}

QColor CStaticLed::Colour() const { return ColourOf(state_); }

QRect CStaticLed::CircleRect(const QRect& client) {
  QRect square = client;
  if (square.width() > square.height()) {
    square.setWidth(square.height());
  } else if (square.height() > square.width()) {
    const int inset = (square.height() - square.width()) / 2;
    square.adjust(0, inset, 0, -inset);
  }
  return square;
}

QSize CStaticLed::sizeHint() const {
  const int side = fontMetrics().height() * 3 / 4;
  return QSize(side, side);
}

void CStaticLed::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Colour());
  painter.drawEllipse(CircleRect(rect()));
}
