// The drawing surface the chart tree paints on. The tree itself knows no drawing library:
// the user interface implements this with QPainter, tests with a recorder that has fixed
// text metrics. Every call carries its own colours and font, so no state leaks from one
// node's drawing into the next.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "toolkit/colour_scheme.h"
#include "toolkit/graph_geometry.h"

// "No colour of its own": what a node without a colour, and without an ancestor that has
// one, reports. Drawing in it draws nothing.
constexpr COLORREF kGraphNoColour = 0xFF000000;

// A font by description, as a LOGFONT would give it.
struct GraphFont {
  std::string face;
  // Negative: character height in pixels (the em size); positive: cell height; 0: default.
  int height = 0;
  int weight = 400;  // 400 normal, 700 bold
  bool italic = false;
  // Direction of the text in tenths of a degree, counter-clockwise: 900 reads upward.
  int escapement = 0;
  friend bool operator==(const GraphFont&, const GraphFont&) = default;
};

// Pen styles with their GDI numbers (PS_SOLID ... PS_NULL).
enum GraphPenStyle : int {
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenNull = 5,
};

struct GraphPen {
  COLORREF colour = 0;
  int style = kPenSolid;
  int width = 0;  // 0 and 1 both mean one device pixel
};

class IGraphPainter {
 public:
  virtual ~IGraphPainter() = default;

  // Fills left <= x < right, top <= y < bottom; an empty rectangle fills nothing.
  virtual void FillRect(const GraphRect& rect, COLORREF colour) = 0;
  // A straight line; both end points are drawn.
  virtual void DrawLine(GraphPoint from, GraphPoint to, const GraphPen& pen) = 0;
  // One connected line through the points in order.
  virtual void DrawPolyline(std::span<const GraphPoint> points, const GraphPen& pen) = 0;
  // The ellipse inscribed in the box, outlined with the pen and filled with fill
  // (kGraphNoColour: not filled).
  virtual void DrawEllipse(const GraphRect& box, const GraphPen& pen, COLORREF fill) = 0;

  // The text's extent in the font ignoring its escapement: cx along the text, cy across
  // it (the line height). A null font is the surface's default font.
  virtual GraphSize MeasureText(const GraphFont* font, std::string_view text) = 0;
  // Draws one line of UTF-8 text. The anchor is the top-left corner of the text as it
  // reads: with escapement 900 the text runs upward from the anchor and its top faces
  // left. The text's box is first filled with background (kGraphNoColour: transparent).
  virtual void DrawText(const GraphFont* font, GraphPoint anchor, std::string_view text,
                        COLORREF textColour, COLORREF background) = 0;

  // Later drawing is limited to the rectangle until ResetClip.
  virtual void SetClip(const GraphRect& rect) = 0;
  virtual void ResetClip() = 0;
};
