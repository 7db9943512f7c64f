// The chart tree's drawing surface on a QPainter (a widget, an image, an SVG generator).
#pragma once

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QStaticText>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/graph_painter.h"

// The texts a chart draws again on every paint (axis labels, captions), measured and laid
// out once and kept between paints: shaping a text costs more than drawing it. Emptied when
// it grows past a few hundred texts (a moving axis brings new labels).
class QtGraphTextCache {
 public:
  struct Text {
    QStaticText layout;
    int width = 0;
    int height = 0;
  };
  const Text& Get(const GraphFont& font, const QFont& qfont, std::string_view text);

 private:
  static constexpr std::size_t kMaxTexts = 512;
  std::unordered_map<std::string, Text> texts_;
};

class QtGraphPainter : public IGraphPainter {
 public:
  // Draws on the painter, which must stay active while this object is used. Antialiasing
  // is switched off so that lines fall on whole pixels as the layout computed them.
  // With a cache, texts of a given font are shaped once for all paints that share it.
  explicit QtGraphPainter(QPainter& painter, QtGraphTextCache* texts = nullptr);
  ~QtGraphPainter() override;

  void FillRect(const GraphRect& rect, COLORREF colour) override;
  void DrawLine(GraphPoint from, GraphPoint to, const GraphPen& pen) override;
  void DrawPolyline(std::span<const GraphPoint> points, const GraphPen& pen) override;
  void DrawEllipse(const GraphRect& box, const GraphPen& pen, COLORREF fill) override;
  GraphSize MeasureText(const GraphFont* font, std::string_view text) override;
  void DrawText(const GraphFont* font, GraphPoint anchor, std::string_view text,
                COLORREF textColour, COLORREF background) override;
  void SetClip(const GraphRect& rect) override;
  void ResetClip() override;

  // The Qt font a graph font stands for (the painter's own font for null).
  static QFont ToQFont(const GraphFont& font);
  static QColor ToQColor(COLORREF colour);

 private:
  const QFont& FontFor(const GraphFont* font);
  // The kept layout of a text, where this painter has a cache and the font is given.
  const QtGraphTextCache::Text* Cached(const GraphFont* font, std::string_view text);
  // Selects the pen on the painter; false when the pen draws nothing.
  bool UsePen(const GraphPen& pen);

  QPainter& painter_;
  QtGraphTextCache* texts_;
  QFont defaultFont_;
  std::optional<GraphFont> cachedGraphFont_;
  QFont cachedFont_;
  std::vector<QPoint> polyline_;
};
