#include "toolkit/graph_root.h"

CZmGraph::CZmGraph() { SetMargins({1, 1, 2, 2}); }

CZmGraph::~CZmGraph() = default;

void CZmGraph::Render(IGraphPainter& painter, const GraphRect& rect) {
  // All of the rectangle, its last column and row included, and nothing beyond it.
  painter.FillRect(rect, GetColor(kGraphColourBackground));
  GraphRect area = ShrinkRect(rect, GetMargins());
  if (Paint(painter, area)) PaintOverlay(painter);
}
