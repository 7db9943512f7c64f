// CZmGraphObjAxis: lays out the plot area. It lets its captions take their strips, keeps
// room for the tick labels, records the plot rectangle the data group draws into, and
// draws the grid and the tick labels from its two scales.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/graph_object.h"

// Scale flag: the axis prints tick labels for this scale.
constexpr std::uint32_t kGraphScaleLabels = 0x10000;

struct GraphScale {
  std::uint32_t flags = 0;
  std::string format;  // printf-style, applied to one double
  double minimum = 0;
  double maximum = 0;
};

class CZmGraphObjAxis : public CZmGraphObject {
 public:
  CZmGraphObjAxis();
  ~CZmGraphObjAxis() override;

  int Paint(IGraphPainter& painter, GraphRect& area) override;
  int PaintOverlay(IGraphPainter& painter) override;

  // Number of grid intervals; tick labels sit on the division lines.
  void SetDivisions(int x, int y);
  int GetXDivisions() const { return xDivisions_; }
  int GetYDivisions() const { return yDivisions_; }

  void SetXScale(std::string format, double minimum, double maximum, std::uint32_t flags);
  void SetYScale(std::string format, double minimum, double maximum, std::uint32_t flags);
  const GraphScale& GetXScale() const { return xScale_; }
  const GraphScale& GetYScale() const { return yScale_; }

  // The plot rectangle of the last paint.
  const GraphRect& GetPlotRect() const { return plot_; }

  // The label routines. Measuring returns the room the labels need (X: their height, Y:
  // the widest label) without drawing; 0 means no labels, and no room is kept for them.
  enum class LabelPass { kMeasure, kDraw };
  int XLabels(IGraphPainter& painter, const GraphRect& rect, int top, LabelPass pass);
  int YLabels(IGraphPainter& painter, const GraphRect& rect, int right, LabelPass pass);

 private:
  // Label i of n: the scale's format applied to the division's value, then the hook.
  std::string XLabelText(int i, int n);
  std::string YLabelText(int i, int n);

  int xDivisions_ = 10;
  int yDivisions_ = 10;
  GraphRect plot_;
  GraphScale xScale_;
  GraphScale yScale_;
};
