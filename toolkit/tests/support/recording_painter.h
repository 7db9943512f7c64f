// A chart drawing surface for tests: fixed text metrics (every byte kCharWidth wide, every
// line kLineHeight high, whatever the font) and a record of everything drawn, so that
// layout rules can be checked to the pixel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/graph_painter.h"

// Appends rectangles, lines, polylines and texts to one list per kind, in call order; the order
// between kinds is not kept. Ellipses and clip rectangles are ignored, so nothing in the lists is
// cut off by a clip.
class RecordingPainter : public IGraphPainter {
 public:
  static constexpr int kCharWidth = 6;
  static constexpr int kLineHeight = 10;

  struct Fill {
    GraphRect rect;
    COLORREF colour;
  };
  struct Line {
    GraphPoint from, to;
    GraphPen pen;
  };
  struct Polyline {
    std::vector<GraphPoint> points;
    GraphPen pen;
  };
  struct Text {
    // Empty when the caller passed a null font.
    std::optional<GraphFont> font;
    GraphPoint anchor;
    std::string text;
    COLORREF colour, background;
    GraphSize size;
  };

  void FillRect(const GraphRect& rect, COLORREF colour) override {
    fills.push_back({rect, colour});
  }
  void DrawLine(GraphPoint from, GraphPoint to, const GraphPen& pen) override {
    lines.push_back({from, to, pen});
  }
  void DrawPolyline(std::span<const GraphPoint> points, const GraphPen& pen) override {
    // The span only borrows the caller's points, so they are copied for checks made after the call
    // has returned.
    polylines.push_back({{points.begin(), points.end()}, pen});
  }
  void DrawEllipse(const GraphRect&, const GraphPen&, COLORREF) override {}
  GraphSize MeasureText(const GraphFont*, std::string_view text) override {
    // Counts bytes, not letters: "abc" is 18 wide, and a two-byte UTF-8 letter is 12.
    return {static_cast<int>(text.size()) * kCharWidth, kLineHeight};
  }
  void DrawText(const GraphFont* font, GraphPoint anchor, std::string_view text, COLORREF colour,
                COLORREF background) override {
    std::optional<GraphFont> copy;
    if (font) copy = *font;
    texts.push_back({copy, anchor, std::string(text), colour, background, MeasureText(font, text)});
  }
  void SetClip(const GraphRect&) override {}
  void ResetClip() override {}

  std::vector<std::string> TextStrings() const {
    std::vector<std::string> out;
    for (const Text& t : texts) out.push_back(t.text);
    return out;
  }
  // Gives the first exact match, or null. The pointer goes stale when a later DrawText makes the
  // list grow.
  const Text* FindText(const std::string& text) const {
    for (const Text& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }

  std::vector<Fill> fills;
  std::vector<Line> lines;
  std::vector<Polyline> polylines;
  std::vector<Text> texts;
};
