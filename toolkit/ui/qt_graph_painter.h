// The chart tree's drawing surface on a QPainter (a widget, an image, an SVG generator).
#pragma once

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <optional>
#include <vector>

#include "toolkit/graph_painter.h"

class QtGraphPainter : public IGraphPainter {
 public:
  // Draws on the painter, which must stay active while this object is used. Antialiasing
  // is switched off so that lines fall on whole pixels as the layout computed them.
  explicit QtGraphPainter(QPainter& painter);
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
  // Selects the pen on the painter; false when the pen draws nothing.
  bool UsePen(const GraphPen& pen);

  QPainter& painter_;
  QFont defaultFont_;
  std::optional<GraphFont> cachedGraphFont_;
  QFont cachedFont_;
  std::vector<QPoint> polyline_;
};
