/*
 * Converts between data values and pixels for the series of a chart. Both directions depend on
 * range_, and the way back also on the rectangle stored by Paint, so a change of either marks the
 * stored layout stale.
 */
#include "toolkit/graph_data_group.h"

#include <algorithm>

namespace {

// Offset of value v in [minimum, maximum] across length pixels, rounded half a unit.
double ScaleOffset(double length, double v, double minimum, double maximum) {
  // The added half span becomes 0.5 after the division, so truncating the offset rounds it: 25.3
  // in 0 to 100 across 200 pixels gives 51.1, thus 51.
  const double span = maximum - minimum;
  if (span == 0) return 0;
  return (length * (v - minimum) + span / 2) / span;
}

// The upper bound is exclusive: in an area from 0 to 200, a maximum value computed as 200 lands on
// 199.
int ClampInto(int v, int low, int high_exclusive) {
  return std::max(low, std::min(v, high_exclusive - 1));
}

}  // namespace

CZmGraphObjDataGroup::CZmGraphObjDataGroup() = default;

CZmGraphObjDataGroup::~CZmGraphObjDataGroup() = default;

int CZmGraphObjDataGroup::Paint(IGraphPainter& painter, GraphRect& area) {
  area = ShrinkRect(area, GetMargins());
  // Any move of the plot, not only a new size, makes the stored device points wrong.
  if (area != lastArea_) {
    InvalidateLayout();
    lastArea_ = area;
  }
  return CZmGraphObject::Paint(painter, area);
}

GraphPoint CZmGraphObjDataGroup::DataToDevice(const GraphRect& area, double x, double y) {
  GraphPoint p{
      TruncateToInt(area.left + ScaleOffset(area.Width(), x, range_.xMinimum, range_.xMaximum)),
      TruncateToInt(area.bottom - ScaleOffset(area.Height(), y, range_.yMinimum, range_.yMaximum))};
  if (!area.Contains(p)) {
    p.x = ClampInto(p.x, area.left, area.right);
    p.y = ClampInto(p.y, area.top, area.bottom);
  }
  return p;
}

std::pair<double, double> CZmGraphObjDataGroup::DeviceToData(int px, int py) {
  const GraphRect& last = lastArea_;
  if (last.Width() < 1 || last.Height() < 1)
    return {static_cast<double>(px), static_cast<double>(py)};
  return {
      (px - last.left) * (range_.xMaximum - range_.xMinimum) / last.Width() + range_.xMinimum,
      (last.bottom - py) * (range_.yMaximum - range_.yMinimum) / last.Height() + range_.yMinimum};
}

void CZmGraphObjDataGroup::SetRange(const GraphRange& range) {
  range_ = range;
  // Paint notices only a moved area, so a new range has to invalidate here.
  InvalidateLayout();
}

GraphRange CZmGraphObjDataGroup::GetRange() const { return range_; }
