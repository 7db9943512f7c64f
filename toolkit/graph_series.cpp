/*
 * Stores a series' samples and turns them into the polyline that Paint draws. Changes to the data
 * or layout only set stale_; the next visible Paint rebuilds the points once and later ones reuse
 * them. Paint does not compare its area with the previous one, so a new plot rectangle or range
 * needs InvalidateLayout first.
 */
#include "toolkit/graph_series.h"

#include <algorithm>
#include <span>

#include "toolkit/graph_data_group.h"

// ---- CZmGraphObjDataCommon ----

CZmGraphObjDataCommon::CZmGraphObjDataCommon() = default;

CZmGraphObjDataCommon::~CZmGraphObjDataCommon() = default;

void CZmGraphObjDataCommon::Clear() {
  points_.Clear();
  CZmGraphObject::Clear();
  stale_ = true;
}

void CZmGraphObjDataCommon::InvalidateLayout() {
  CZmGraphObject::InvalidateLayout();
  stale_ = true;
}

// Leaves stale_ alone: the pen is read at each Paint and does not affect the points.
void CZmGraphObjDataCommon::SetPen(int style, int width) {
  penStyle_ = style;
  penWidth_ = width;
}

int CZmGraphObjDataCommon::Paint(IGraphPainter& painter, GraphRect& area) {
  if (!IsVisible()) return 0;
  if (stale_) {
    stale_ = false;
    RebuildPoints(area);
  }
  // A plot squeezed to nothing has no pixel a point could be kept inside.
  if (points_.Count() > 0 && area.Width() > 0 && area.Height() > 0) {
    const GraphPen pen{GetColor(kGraphColourForeground), penStyle_, penWidth_};
    painter.DrawPolyline(std::span<const GraphPoint>(points_.Data(), points_.Count()), pen);
  }
  return 1;
}

// ---- CZmGraphObjData ----

CZmGraphObjData::CZmGraphObjData() = default;

CZmGraphObjData::~CZmGraphObjData() = default;

void CZmGraphObjData::Clear() {
  CZmGraphObjDataCommon::Clear();
  values_.Resize(0);
}

template <typename T>
int CZmGraphObjData::StoreValues(const T* values, std::size_t count, std::size_t start) {
  stale_ = true;
  if (count > 0 && !values) return 0;
  // Tested by subtraction because start + count could wrap around to a small size, and the copy
  // would then run past the array.
  if (start > SIZE_MAX - count) {
    values_.Resize(0);
    return 0;
  }
  // Appending 20 values at start 100 gives 120 and keeps the first 100; a sum below the present
  // count cuts the series short.
  std::int32_t* data = values_.Resize(start + count);
  if (!data) return 0;  // no values: the next paint draws nothing
  std::copy_n(values, count, data + start);
  return 1;
}

int CZmGraphObjData::SetValues(const std::int32_t* values, std::size_t count, std::size_t start) {
  return StoreValues(values, count, start);
}

int CZmGraphObjData::SetValues(const std::int16_t* values, std::size_t count, std::size_t start) {
  return StoreValues(values, count, start);
}

void CZmGraphObjData::RebuildPoints(const GraphRect& area) {
  const auto count = static_cast<std::int64_t>(values_.Count());
  std::int64_t first = 0;
  std::int64_t end = count;
  if (end <= first) {
    points_.Resize(0);  // no values, no line: never leave the last one on screen
    return;
  }
  if (const auto* group = dynamic_cast<const CZmGraphObjDataGroup*>(GetParent())) {
    const GraphRange range = group->GetRange();
    first = std::max(first, std::max<std::int64_t>(0, TruncateToInt64(range.xMinimum)));
    end = std::min(end, std::min(count, TruncateToInt64(range.xMaximum)));
  }
  std::int64_t n = end - first;
  // With 1000 values and a range of 100.7 to 200.2, first is 100, end is 200 and n grows from 100
  // to 101, so index 200 is drawn too. The test on end keeps that extra index inside the array.
  if (n < count && end < count) {
    // One more sample, so that the line reaches the right border of the plot.
    ++n;
    ++end;
  }
  // The step follows the whole series, not the visible part: 40000 values give step 5, so a range
  // of 1000 samples yields 200 points.
  const std::int64_t step = values_.Count() > kDecimationThreshold
                                ? count / static_cast<std::int64_t>(kDecimationTarget)
                                : 1;
  const std::int64_t points = n > 0 ? n / step : 0;
  GraphPoint* out = points_.Resize(static_cast<std::size_t>(points));
  // Null stands for zero points as well as a failed allocation; either way points_ is empty.
  if (!out) return;
  const std::int32_t* value = values_.Data();
  for (std::int64_t k = 0; k < points; ++k) {
    const std::int64_t index = first + k * step;
    out[k] = DataToDevice(area, static_cast<double>(index), value[index]);
  }
}
