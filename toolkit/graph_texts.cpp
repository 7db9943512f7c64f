/*
 * Paints a single line of text at one edge of the area and shrinks the area by the strip used, so
 * that later siblings lay out in what is left. The three derived classes only choose the edge and
 * the margins.
 */
#include "toolkit/graph_texts.h"

#include <optional>

namespace {
constexpr int kUpward = 900;  // tenths of a degree
}

CZmGraphObjText::CZmGraphObjText(Position position, const char* text)
    : text_(text ? text : ""), position_(position) {}

CZmGraphObjText::~CZmGraphObjText() = default;

int CZmGraphObjText::Paint(IGraphPainter& painter, GraphRect& area) {
  if (!CZmGraphObject::Paint(painter, area) || text_.empty()) return 0;

  const GraphFont* font = GetFont();
  std::optional<GraphFont> upward;
  // The node's font is const and may be shared, so the rotation goes into a local copy, declared
  // outside this block because DrawText still needs it. A null font stays null and gets no
  // rotation.
  if (position_ == kLeft && font) {
    upward = *font;
    upward->escapement = kUpward;
    font = &*upward;
  }
  const GraphSize size = painter.MeasureText(font, text_);
  const GraphRect m = GetMargins();

  GraphRect strip = area;  // the outer gap and the text
  GraphPoint anchor;
  switch (position_) {
    case kLeft:
      area.left += m.left;
      // Upward text starts at its lower end: in a 200-pixel-high area with top 0, a text 60 long
      // is anchored at y = 130 and reaches up to 70.
      anchor = {area.left, area.top + (area.Height() + size.cx) / 2};
      area.left += size.cy;
      strip.right = area.left;
      area.left += m.right;
      break;
    case kTop:
      area.top += m.top;
      anchor = {area.left + (area.Width() - size.cx) / 2, area.top};
      area.top += size.cy;
      strip.bottom = area.top;
      area.top += m.bottom;
      break;
    case kBottom:
      // With bottom 100, margins 2 and 4 and a line height of 12, the text starts at 84, the strip
      // fills 84 to 100 and the area ends at 82.
      area.bottom -= m.bottom + size.cy;
      anchor = {area.left + (area.Width() - size.cx) / 2, area.bottom};
      strip.top = area.bottom;
      area.bottom -= m.top;
      break;
  }
  const COLORREF background = GetColor(kGraphColourBackground);
  painter.FillRect(strip, background);
  painter.DrawText(font, anchor, text_, GetColor(kGraphColourForeground), background);
  return 1;
}

CZmGraphObjTitle::CZmGraphObjTitle(const char* text) : CZmGraphObjText(kTop, text) {
  SetMargins({0, 4, 0, 6});
}
CZmGraphObjTitle::~CZmGraphObjTitle() = default;

CZmGraphObjAxisLabelX0::CZmGraphObjAxisLabelX0(const char* text) : CZmGraphObjText(kBottom, text) {
  SetMargins({0, 2, 0, 4});
}
CZmGraphObjAxisLabelX0::~CZmGraphObjAxisLabelX0() = default;

CZmGraphObjAxisLabelY0::CZmGraphObjAxisLabelY0(const char* text) : CZmGraphObjText(kLeft, text) {
  SetMargins({4, 0, 2, 0});
}
CZmGraphObjAxisLabelY0::~CZmGraphObjAxisLabelY0() = default;
