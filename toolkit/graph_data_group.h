// CZmGraphObjDataGroup: owns a chart's data range and maps data coordinates to pixels of
// the plot rectangle the axis left; its children are the series.
#pragma once

#include <utility>

#include "toolkit/graph_object.h"

struct GraphRange {
  double xMinimum = 1;
  double xMaximum = 100;
  double yMinimum = 1;
  double yMaximum = 100;
  friend bool operator==(const GraphRange&, const GraphRange&) = default;
};

class CZmGraphObjDataGroup : public CZmGraphObject {
 public:
  CZmGraphObjDataGroup();
  ~CZmGraphObjDataGroup() override;

  int Paint(IGraphPainter& painter, GraphRect& area) override;
  // Larger y is higher on screen; a point outside the range lands on the border of the
  // area, never outside it. An axis whose minimum equals its maximum maps every value to
  // the area's left column (X) or bottom row (Y).
  GraphPoint DataToDevice(const GraphRect& area, double x, double y) override;
  // Through the area of the last paint; before one, the pixel as it is.
  std::pair<double, double> DeviceToData(int px, int py) override;

  // Stores the range and marks every series stale.
  virtual void SetRange(const GraphRange& range);
  virtual GraphRange GetRange() const;

  const GraphRect& GetLastArea() const { return lastArea_; }

 private:
  GraphRect lastArea_;
  GraphRange range_;
};
