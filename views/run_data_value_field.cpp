#include "views/run_data_value_field.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {

constexpr char kSample[] = "0";

}  // namespace

CRunDataValueField::CRunDataValueField(QWidget* parent) : QLabel(parent) {}

void CRunDataValueField::Measure() const {
  // A plain label like this one, with a sample text, says what the label adds to the text.
  QLabel probe;
  probe.setFont(font());
  probe.setFrameStyle(frameStyle());
  probe.setTextInteractionFlags(textInteractionFlags());
  probe.setAlignment(alignment());
  probe.setMargin(margin());
  probe.setIndent(indent());
  probe.setContentsMargins(contentsMargins());
  probe.setText(QString::fromLatin1(kSample));
  const QSize hint = probe.sizeHint();
  padding_ = hint.width() - fontMetrics().horizontalAdvance(QString::fromLatin1(kSample));
  height_ = hint.height();
  measured_ = true;
}

QSize CRunDataValueField::sizeHint() const {
  if (!measured_) Measure();
  return {fontMetrics().horizontalAdvance(text()) + padding_, height_};
}

QSize CRunDataValueField::minimumSizeHint() const { return sizeHint(); }

bool CRunDataValueField::event(QEvent* event) {
  // A new font, style or frame changes what the label adds to its text.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::ContentsRectChange)
    measured_ = false;
  return QLabel::event(event);
}

void CRunDataValueField::paintEvent(QPaintEvent* event) {
  // A selection is the text control's to show.
  if (hasSelectedText()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  // The text's rectangle as QLabel places it: margins, then the indent a framed label
  // gets by default (half an 'x').
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  int shift = indent();
  if (shift < 0 && frameWidth() > 0)
    shift = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
  if (shift > 0) {
    if (align & Qt::AlignLeft) area.setLeft(area.left() + shift);
    if (align & Qt::AlignRight) area.setRight(area.right() - shift);
    if (align & Qt::AlignTop) area.setTop(area.top() + shift);
    if (align & Qt::AlignBottom) area.setBottom(area.bottom() - shift);
  }
  style()->drawItemText(&painter, area, static_cast<int>(align), palette(), isEnabled(), text(),
                        foregroundRole());
}
