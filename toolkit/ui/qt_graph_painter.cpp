#include "toolkit/ui/qt_graph_painter.h"

#include <QFontMetrics>
#include <QPen>
#include <QRect>
#include <QString>
#include <algorithm>

namespace {

QRect ToQRect(const GraphRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::PenStyle ToQtPenStyle(int style) {
  switch (style) {
    case kPenDash: return Qt::DashLine;
    case kPenDot: return Qt::DotLine;
    case kPenDashDot: return Qt::DashDotLine;
    case kPenDashDotDot: return Qt::DashDotDotLine;
    case kPenNull: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

}  // namespace

const QtGraphTextCache::Text& QtGraphTextCache::Get(const GraphFont& font, const QFont& qfont,
                                                    std::string_view text) {
  std::string key = font.face;
  key += '\0';
  key += std::to_string(font.height) + ',' + std::to_string(font.weight) + ',' +
         (font.italic ? '1' : '0');
  key += '\0';
  key += text;
  if (const auto it = texts_.find(key); it != texts_.end()) return it->second;
  if (texts_.size() >= kMaxTexts) texts_.clear();
  Text entry;
  const QString qtext = ToQString(text);
  const QFontMetrics metrics(qfont);
  entry.width = metrics.horizontalAdvance(qtext);
  entry.height = metrics.height();
  entry.layout.setTextFormat(Qt::PlainText);
  entry.layout.setText(qtext);
  entry.layout.prepare(QTransform(), qfont);
  return texts_.emplace(std::move(key), std::move(entry)).first->second;
}

QtGraphPainter::QtGraphPainter(QPainter& painter, QtGraphTextCache* texts)
    : painter_(painter), texts_(texts), defaultFont_(painter.font()) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

QtGraphPainter::~QtGraphPainter() = default;

QColor QtGraphPainter::ToQColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

QFont QtGraphPainter::ToQFont(const GraphFont& font) {
  QFont qfont(QString::fromStdString(font.face));
  // Where the face is missing, fontconfig's metric-compatible alias stands in for it
  // (Liberation Sans for Arial), so texts keep the width the layout expects.
  qfont.setStyleHint(QFont::SansSerif);
  if (font.height != 0) qfont.setPixelSize(font.height < 0 ? -font.height : font.height);
  qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
  qfont.setItalic(font.italic);
  return qfont;
}

const QFont& QtGraphPainter::FontFor(const GraphFont* font) {
  if (!font) return defaultFont_;
  // The escapement is drawn by rotating the painter; it does not change the Qt font.
  GraphFont key = *font;
  key.escapement = 0;
  if (!cachedGraphFont_ || *cachedGraphFont_ != key) {
    cachedFont_ = ToQFont(key);
    cachedGraphFont_ = key;
  }
  return cachedFont_;
}

bool QtGraphPainter::UsePen(const GraphPen& pen) {
  if (pen.colour == kGraphNoColour || pen.style == kPenNull) return false;
  QPen qpen(ToQColor(pen.colour));
  qpen.setStyle(ToQtPenStyle(pen.style));
  if (pen.width > 1) {
    qpen.setWidth(pen.width);
  } else {
    qpen.setWidth(0);
    qpen.setCosmetic(true);
  }
  painter_.setPen(qpen);
  painter_.setBrush(Qt::NoBrush);
  return true;
}

void QtGraphPainter::FillRect(const GraphRect& rect, COLORREF colour) {
  if (colour == kGraphNoColour || rect.Width() <= 0 || rect.Height() <= 0) return;
  painter_.fillRect(ToQRect(rect), ToQColor(colour));
}

void QtGraphPainter::DrawLine(GraphPoint from, GraphPoint to, const GraphPen& pen) {
  if (!UsePen(pen)) return;
  painter_.drawLine(from.x, from.y, to.x, to.y);
}

void QtGraphPainter::DrawPolyline(std::span<const GraphPoint> points, const GraphPen& pen) {
  if (points.empty() || !UsePen(pen)) return;
  polyline_.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) polyline_[i] = QPoint(points[i].x, points[i].y);
  painter_.drawPolyline(polyline_.data(), static_cast<int>(polyline_.size()));
  // Qt's line rasteriser leaves out about one corner pixel in a hundred; a one-sample
  // peak would then look a pixel short. Every point is a pixel of the line, as in GDI.
  painter_.drawPoints(polyline_.data(), static_cast<int>(polyline_.size()));
}

void QtGraphPainter::DrawEllipse(const GraphRect& box, const GraphPen& pen, COLORREF fill) {
  if (!UsePen(pen)) painter_.setPen(Qt::NoPen);
  painter_.setBrush(fill == kGraphNoColour ? QBrush(Qt::NoBrush) : QBrush(ToQColor(fill)));
  painter_.drawEllipse(ToQRect(box));
  painter_.setBrush(Qt::NoBrush);
}

const QtGraphTextCache::Text* QtGraphPainter::Cached(const GraphFont* font, std::string_view text) {
  return font && texts_ ? &texts_->Get(*font, FontFor(font), text) : nullptr;
}

GraphSize QtGraphPainter::MeasureText(const GraphFont* font, std::string_view text) {
  if (const QtGraphTextCache::Text* cached = Cached(font, text))
    return {cached->width, cached->height};
  const QFontMetrics metrics(FontFor(font));
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void QtGraphPainter::DrawText(const GraphFont* font, GraphPoint anchor, std::string_view text,
                              COLORREF textColour, COLORREF background) {
  const QtGraphTextCache::Text* cached = Cached(font, text);
  const GraphSize size =
      cached ? GraphSize{cached->width, cached->height} : MeasureText(font, text);
  painter_.save();
  painter_.translate(anchor.x, anchor.y);
  if (font && font->escapement != 0) painter_.rotate(-font->escapement / 10.0);
  if (background != kGraphNoColour)
    painter_.fillRect(QRect(0, 0, size.cx, size.cy), ToQColor(background));
  if (textColour != kGraphNoColour) {
    const QFont& qfont = FontFor(font);
    painter_.setFont(qfont);
    painter_.setPen(ToQColor(textColour));
    if (cached)
      painter_.drawStaticText(QPoint(0, 0), cached->layout);  // laid out once, kept
    else
      painter_.drawText(QPoint(0, QFontMetrics(qfont).ascent()), ToQString(text));
  }
  painter_.restore();
}

void QtGraphPainter::SetClip(const GraphRect& rect) { painter_.setClipRect(ToQRect(rect)); }

void QtGraphPainter::ResetClip() { painter_.setClipping(false); }
