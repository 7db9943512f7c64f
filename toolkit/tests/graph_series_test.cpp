// Data to pixels: the group's mapping and clamping, and which samples of an integer series
// become device points (visible window, the extra sample at the right edge, thinning of
// long series), and that a line never outlives its data.
#include "toolkit/graph_series.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "support/recording_painter.h"
#include "toolkit/graph_data_group.h"

namespace {

// The group owns the series, so the raw pointer is valid only as long as the group keeps that
// child.
struct Plot {
  CZmGraphObjDataGroup group;
  CZmGraphObjData* series = nullptr;
  RecordingPainter painter;

  Plot() {
    auto owned = std::make_unique<CZmGraphObjData>();
    // The pointer has to be taken before the move below, which leaves owned empty.
    series = owned.get();
    group.AddChild(std::move(owned));
    series->SetForeColor(0x00FF80);
  }
  // The points of the one polyline drawn, or none.
  std::vector<GraphPoint> Paint(GraphRect area) {
    // The painter collects polylines over several calls, so the old ones go first and the result
    // belongs to this call alone. The area is a copy, so whatever painting takes from it does not
    // reach the caller.
    painter.polylines.clear();
    group.Paint(painter, area);
    if (painter.polylines.empty()) return {};
    EXPECT_EQ(painter.polylines.size(), 1u);
    return painter.polylines.front().points;
  }
};

// Each value equals its index, so sample k must appear at data point (k, k) and a wrong sample
// shows in both coordinates.
std::vector<std::int32_t> Ramp(std::size_t count) {
  std::vector<std::int32_t> values(count);
  std::iota(values.begin(), values.end(), 0);
  return values;
}

TEST(GraphDataGroup, MapsDataIntoThePlotAndClampsToItsBorder) {
  CZmGraphObjDataGroup group;
  group.SetRange({0, 100, 0, 50});
  // Right and bottom are exclusive, so the last column is 109 and the last row 219. Rows grow
  // downwards: data 0 lies on row 219, 25 on 119 and 50 on 20.
  const GraphRect r{10, 20, 110, 220};  // 100 wide, 200 high
  struct {
    double x, y;
    GraphPoint expected;
  } const cases[] = {
      {0, 0, {10, 219}},                          // half a unit of rounding, truncated
      {50, 25, {60, 119}}, {100, 50, {109, 20}},  // the far corner lies outside: clamped inside
      {-10, 60, {10, 20}},                        // above the range: top row
      {30, -5, {40, 219}},                        // below the range: bottom row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(group.DataToDevice(r, c.x, c.y), c.expected);
  }

  // An empty range on an axis has no mapping; it stays inside the plot all the same.
  group.SetRange({5, 5, 7, 7});
  // The span of each axis is 0 here, so it cannot serve as a divisor. Whatever the value, the
  // point falls on the lower left corner.
  EXPECT_EQ(group.DataToDevice(r, 5, 7), (GraphPoint{10, 219}));
  EXPECT_EQ(group.DataToDevice(r, 1e300, -1e300), (GraphPoint{10, 219}));
}

TEST(GraphDataGroup, DeviceToDataUsesTheAreaOfTheLastPaint) {
  CZmGraphObjDataGroup group;
  group.SetRange({0, 100, 0, 50});
  // Before the first paint no area is known, so the device point comes back unchanged.
  EXPECT_EQ(group.DeviceToData(60, 120), (std::pair<double, double>{60, 120}));
  RecordingPainter painter;
  GraphRect area{10, 20, 110, 220};
  group.Paint(painter, area);
  // Painting stored the area: (60 - 10) / 100 * 100 gives 50, and (220 - 120) / 200 * 50 gives 25.
  EXPECT_EQ(group.DeviceToData(60, 120), (std::pair<double, double>{50, 25}));
}

TEST(GraphSeries, LongSeriesAreThinnedOutBeforeMapping) {
  struct {
    std::size_t count;
    std::size_t points;
    // Up to and including 16000 samples each one becomes a point. Beyond that the expected step is
    // count / 8000, truncated: 16001 gives 2 and 40000 gives 5, which leaves 8000 points in both
    // cases.
    std::int64_t step;
  } const cases[] = {{16000, 16000, 1}, {16001, 8000, 2}, {40000, 8000, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Plot plot;
    const std::vector<std::int32_t> values = Ramp(c.count);
    // The maximum equals the count, so the window covers the whole series and there is no sample
    // at its right edge to add.
    plot.group.SetRange({0, static_cast<double>(c.count), 0, static_cast<double>(c.count)});
    ASSERT_EQ(plot.series->SetValues(values.data(), values.size()), 1);
    const GraphRect area{0, 0, 1000, 400};
    const std::vector<GraphPoint> points = plot.Paint(area);
    ASSERT_EQ(points.size(), c.points);
    // Point k must come from sample k * step; for 40000 values the last point, 7999, is sample
    // 39995.
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, c.points / 2, c.points - 1}) {
      const auto index = static_cast<double>(k * static_cast<std::size_t>(c.step));
      EXPECT_EQ(points[k], plot.group.DataToDevice(area, index, index)) << "point " << k;
    }
  }
}

TEST(GraphSeries, TheVisibleWindowAndTheExtraSampleAtTheRightEdge) {
  struct {
    const char* name;
    // The window 100 to 200 holds samples 100 to 199 plus the extra one at 200, hence 101 points.
    // From 990 on only 990 to 999 exist, hence 10.
    double xMinimum, xMaximum;
    std::size_t points;
    std::int32_t firstIndex;
  } const cases[] = {
      {"100 to 200 of 1000: the sample at 200 reaches the border", 100, 200, 101, 100},
      {"maximum beyond the data: no extra sample", 0, 2000, 1000, 0},
      {"window ending at the last value", 990, 1005, 10, 990},
      {"negative minimum starts at 0", -50, 100, 101, 0},
      {"maximum below minimum: nothing", 200, 100, 0, 0},
      {"window past the data: nothing", 1200, 1300, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plot plot;
    // A flat 50 in a range of 0 to 100 is never clamped vertically, so the cases depend on the
    // choice of samples alone.
    const std::vector<std::int32_t> values(1000, 50);
    plot.series->SetValues(values.data(), values.size());
    plot.group.SetRange({c.xMinimum, c.xMaximum, 0, 100});
    const GraphRect area{0, 0, 500, 300};
    const std::vector<GraphPoint> points = plot.Paint(area);
    ASSERT_EQ(points.size(), c.points);
    // front and back must not be called on an empty vector.
    if (c.points == 0) continue;
    EXPECT_EQ(points.front(), plot.group.DataToDevice(area, c.firstIndex, 50));
    // In the first case this is sample 200, exactly at the maximum, which is clamped into the last
    // column, 499.
    EXPECT_EQ(points.back(),
              plot.group.DataToDevice(area, c.firstIndex + static_cast<double>(c.points - 1), 50));
    for (const GraphPoint& p : points) ASSERT_TRUE(area.Contains(p));
  }
}

TEST(GraphSeries, ValuesOutsideTheRangeLieOnTheTopAndBottomRows) {
  Plot plot;
  // The two integer limits also show that the mapping does not overflow for values far outside the
  // range.
  const std::int32_t values[] = {500, -500, 50, INT32_MAX, INT32_MIN};
  plot.series->SetValues(values, 5);
  plot.group.SetRange({0, 5, 0, 100});
  const std::vector<GraphPoint> points = plot.Paint({0, 10, 100, 110});
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[0].y, 10);   // top row
  EXPECT_EQ(points[1].y, 109);  // bottom row
  EXPECT_EQ(points[2].y, 59);
  EXPECT_EQ(points[3].y, 10);
  EXPECT_EQ(points[4].y, 109);
}

TEST(GraphSeries, ASeriesSetToNoValuesDrawsNothing) {
  struct {
    const char* name;
    std::function<int(CZmGraphObjData&)> empty;
  } const cases[] = {
      {"zero values",
       [](CZmGraphObjData& s) {
         // The cast picks the overload; a bare nullptr would fit both pointer types and not
         // compile.
         return s.SetValues(static_cast<const std::int32_t*>(nullptr), 0);
       }},
      {"zero 16-bit values",
       [](CZmGraphObjData& s) {
         return s.SetValues(static_cast<const std::int16_t*>(nullptr), 0);
       }},
      {"cleared",
       [](CZmGraphObjData& s) {
         s.Clear();
         return 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plot plot;
    const std::vector<std::int32_t> values = Ramp(50);
    plot.series->SetValues(values.data(), values.size());
    plot.group.SetRange({0, 50, 0, 50});
    // A line must have been drawn once, so that there are old device points which emptying the
    // series has to discard.
    ASSERT_EQ(plot.Paint({0, 0, 200, 100}).size(), 50u);
    EXPECT_EQ(c.empty(*plot.series), 0);
    EXPECT_TRUE(plot.Paint({0, 0, 200, 100}).empty()) << "a stale line stayed on screen";
  }
}

TEST(GraphSeries, SetValuesFillsFromStartAndWidensShorts) {
  CZmGraphObjData series;
  const std::int16_t shorts[] = {-1, 32767, -32768};
  // Filling starts at index 2, so three values make a count of 2 + 3 = 5, and the elements before
  // the start read as 0.
  ASSERT_EQ(series.SetValues(shorts, 3, 2), 1);
  ASSERT_EQ(series.GetValues().Count(), 5u);
  const std::int32_t* v = series.GetValues().Data();
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[2], -1);
  EXPECT_EQ(v[3], 32767);
  EXPECT_EQ(v[4], -32768);
  // A null pointer with a count above zero is refused with 0, the same result that setting no
  // values gives.
  EXPECT_EQ(series.SetValues(static_cast<const std::int32_t*>(nullptr), 3), 0);
}

TEST(GraphSeries, PointsFollowTheRangeAndEveryMoveOfThePlot) {
  Plot plot;
  const std::vector<std::int32_t> values = Ramp(10);
  plot.series->SetValues(values.data(), values.size());
  plot.group.SetRange({0, 10, 0, 10});
  const std::vector<GraphPoint> first = plot.Paint({0, 0, 100, 100});
  ASSERT_EQ(first.size(), 10u);
  EXPECT_FALSE(plot.series->IsStale());
  EXPECT_EQ(plot.Paint({0, 0, 100, 100}), first);

  // The same size further down, as when a caption appears and the title goes.
  const std::vector<GraphPoint> moved = plot.Paint({0, 50, 100, 150});
  ASSERT_EQ(moved.size(), first.size());
  for (std::size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i].y, first[i].y + 50) << i;

  plot.group.SetRange({0, 5, 0, 10});
  // The series itself was not touched: changing the group's range marks it stale, and the next
  // Paint computes its points anew.
  EXPECT_TRUE(plot.series->IsStale());
  EXPECT_EQ(plot.Paint({0, 50, 100, 150}).size(), 6u);  // 0 to 4 and the extra sample 5
}

TEST(GraphSeries, PenColourVisibilityAndAnEmptyPlot) {
  Plot plot;
  const std::vector<std::int32_t> values = Ramp(10);
  plot.series->SetValues(values.data(), values.size());
  plot.group.SetRange({0, 10, 0, 10});
  plot.Paint({0, 0, 100, 100});
  ASSERT_EQ(plot.painter.polylines.size(), 1u);
  EXPECT_EQ(plot.painter.polylines[0].pen.colour, 0x00FF80u);
  EXPECT_EQ(plot.painter.polylines[0].pen.style, kPenSolid);

  plot.series->Show(false);
  EXPECT_TRUE(plot.Paint({0, 0, 100, 100}).empty());
  // Shown again first, so that the empty result below comes from the area of zero width and not
  // from the hidden flag.
  plot.series->Show(true);
  EXPECT_TRUE(plot.Paint({0, 0, 0, 100}).empty());  // no pixel to draw in
}

}  // namespace
