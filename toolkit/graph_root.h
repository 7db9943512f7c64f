// CZmGraph: the root of a chart tree. It fills the chart's rectangle with its background,
// keeps a small frame of margins, lets the tree paint and then runs the overlay pass.
#pragma once

#include "toolkit/graph_object.h"

class CZmGraph : public CZmGraphObject {
 public:
  CZmGraph();
  ~CZmGraph() override;

  // Draws the whole chart into the rectangle on the painter as it is; the buffering the
  // flag asks for is up to the surface's owner.
  void Render(IGraphPainter& painter, const GraphRect& rect);

  // Render into an off-screen picture first and copy it (1 at construction).
  bool IsBuffered() const { return buffered_; }
  void SetBuffered(bool buffered) { buffered_ = buffered; }

 private:
  bool buffered_ = true;
};
