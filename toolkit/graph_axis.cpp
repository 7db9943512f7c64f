/*
 * Turns the rectangle a chart is given into a plot area with grid and tick labels. Paint shrinks
 * the caller's rectangle step by step, stores the result in plot_ and leaves it in the same
 * reference for whoever paints next. Each label routine runs twice, first to measure the strip it
 * needs and then to draw into it, so both passes must build the same texts from the same scale.
 */
#include "toolkit/graph_axis.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "toolkit/graph_label_format.h"

namespace {

// Position of division i of n across a length, truncated toward zero.
int DivisionOffset(int i, int length, int n) {
  // Multiplying before dividing keeps the rounding error from growing with i: division 5 of 7
  // across 100 pixels is 500 / 7 = 71, not 5 * 14 = 70. The product is 64-bit so that it cannot
  // overflow. n must not be 0; the callers check that.
  return static_cast<int>(static_cast<std::int64_t>(i) * length / n);
}

// On a scale from 0 to 50 with 10 divisions, division 3 is 15. A minimum above the maximum works
// too and gives falling values.
double DivisionValue(const GraphScale& scale, int i, int n) {
  return scale.minimum + i * (scale.maximum - scale.minimum) / n;
}

// With equal ends, every division would carry the same number, so such a scale gets no labels.
bool LabelsOn(const GraphScale& scale) {
  return (scale.flags & kGraphScaleLabels) != 0 && scale.minimum != scale.maximum;
}

}  // namespace

CZmGraphObjAxis::CZmGraphObjAxis() {
  SetMargins({0, 0, 1, 1});
  ModifyFlags(0, kGraphXGrid | kGraphYGrid);
}

CZmGraphObjAxis::~CZmGraphObjAxis() = default;

void CZmGraphObjAxis::SetDivisions(int x, int y) {
  xDivisions_ = x;
  yDivisions_ = y;
}

void CZmGraphObjAxis::SetXScale(std::string format, double minimum, double maximum,
                                std::uint32_t flags) {
  xScale_ = {flags, std::move(format), minimum, maximum};
}

void CZmGraphObjAxis::SetYScale(std::string format, double minimum, double maximum,
                                std::uint32_t flags) {
  yScale_ = {flags, std::move(format), minimum, maximum};
}

std::string CZmGraphObjAxis::XLabelText(int i, int n) {
  const double value = DivisionValue(xScale_, i, n);
  std::string text = FormatGraphLabel(xScale_.format, value);
  FormatXLabel(text, value, xScale_.minimum, xScale_.maximum);
  return text;
}

std::string CZmGraphObjAxis::YLabelText(int i, int n) {
  const double value = DivisionValue(yScale_, i, n);
  std::string text = FormatGraphLabel(yScale_.format, value);
  FormatYLabel(text, value, yScale_.minimum, yScale_.maximum);
  return text;
}

int CZmGraphObjAxis::XLabels(IGraphPainter& painter, const GraphRect& rect, int top,
                             LabelPass pass) {
  const int n = xDivisions_;
  if (!LabelsOn(xScale_) || n < 1) return 0;
  const int width = rect.Width();
  // Compared below with the first label's width plus its height. At width 300 with 10 divisions
  // the spacing is 300 / 11 = 27, so a label 20 wide and 12 high needs 32 and only every second
  // one is printed.
  const auto spacing = static_cast<std::int64_t>(width) / (static_cast<std::int64_t>(n) + 1);
  const GraphFont* font = GetFont();
  int step = 1;
  int height = 0;
  for (int i = 0; i <= n; i += step) {
    const std::string text = XLabelText(i, n);
    if (text.empty()) return 0;  // a label the hook emptied ends this axis's labels
    const GraphSize size = painter.MeasureText(font, text);
    if (i == 0 && spacing < static_cast<std::int64_t>(size.cx) + size.cy) step = 2;
    height = size.cy;
    // Only the height is wanted, and the first label supplies it.
    if (pass == LabelPass::kMeasure) break;
    // The end labels are pulled inward to stay within the rectangle; the others are centred on
    // their division line. With step 2 and an odd n, the loop passes over n and the last division
    // has no label.
    int x;
    if (i == 0)
      x = rect.left;
    else if (i == n)
      x = rect.right - size.cx;
    else
      x = rect.left + DivisionOffset(i, width, n) - size.cx / 2;
    painter.DrawText(font, {x, top}, text, GetColor(kGraphColourForeground),
                     GetColor(kGraphColourBackground));
  }
  return height;
}

int CZmGraphObjAxis::YLabels(IGraphPainter& painter, const GraphRect& rect, int right,
                             LabelPass pass) {
  const int n = yDivisions_;
  if (!LabelsOn(yScale_) || n < 1) return 0;
  const int height = rect.Height();
  const GraphFont* font = GetFont();
  int step = 1;
  int widest = 0;
  for (int i = 0; i <= n; i += step) {
    const std::string text = YLabelText(i, n);
    if (text.empty()) return 0;
    const GraphSize size = painter.MeasureText(font, text);
    // Labels need one and a half times their height: at height 100 with 10 divisions, 10 pixels
    // are too few for a label 12 high, which wants 18.
    if (i == 0 && height / n < size.cy + size.cy / 2) step = 2;
    // Widths differ from label to label, so the measuring pass goes through them all instead of
    // stopping at the first.
    widest = std::max(widest, size.cx);
    if (pass == LabelPass::kDraw) {
      int y;
      if (i == 0)
        y = rect.bottom - size.cy;
      else if (i == n)
        y = rect.top;
      else
        y = rect.bottom - DivisionOffset(i, height, n) - size.cy / 2;
      painter.DrawText(font, {right - size.cx, y}, text, GetColor(kGraphColourForeground),
                       GetColor(kGraphColourBackground));
    }
  }
  return widest;
}

int CZmGraphObjAxis::Paint(IGraphPainter& painter, GraphRect& area) {
  // The captions, our children, take their strips first.
  if (!CZmGraphObject::Paint(painter, area)) return 0;
  area = ShrinkRect(area, GetMargins());
  // The X strip is taken first so that the Y labels are measured at the height they will be drawn
  // at, which decides their step. The extra pixel is the gap used by the drawing calls at the end.
  if (xDivisions_ > 0 && (xScale_.flags & kGraphScaleLabels))
    area.bottom -= XLabels(painter, area, 0, LabelPass::kMeasure) + 1;
  if (yDivisions_ > 0 && (yScale_.flags & kGraphScaleLabels))
    area.left += YLabels(painter, area, 0, LabelPass::kMeasure) + 1;
  plot_ = area;

  const GraphPen grid{GetColor(kGraphColourGrid), kPenSolid, 1};
  const int width = plot_.Width();
  const int height = plot_.Height();
  if (GetFlags(kGraphXGrid) && xDivisions_ > 0) {
    // n intervals have n + 1 lines, hence the inclusive bound; the last one falls exactly on the
    // plot's right edge.
    for (int i = 0; i <= xDivisions_; ++i) {
      const int x = plot_.left + DivisionOffset(i, width, xDivisions_);
      painter.DrawLine({x, plot_.top}, {x, plot_.bottom}, grid);
    }
  }
  if (GetFlags(kGraphYGrid) && yDivisions_ > 0) {
    for (int i = 0; i <= yDivisions_; ++i) {
      const int y = plot_.top + DivisionOffset(i, height, yDivisions_);
      painter.DrawLine({plot_.left, y}, {plot_.right, y}, grid);
    }
  }
  XLabels(painter, plot_, plot_.bottom + 1, LabelPass::kDraw);
  YLabels(painter, plot_, plot_.left - 1, LabelPass::kDraw);
  return 1;
}

int CZmGraphObjAxis::PaintOverlay(IGraphPainter& painter) {
  return CZmGraphObject::PaintOverlay(painter);
}
