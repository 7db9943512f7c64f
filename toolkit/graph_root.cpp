#include "toolkit/graph_root.h"

CZmGraph::CZmGraph() { SetMargins({1, 1, 2, 2}); }

CZmGraph::~CZmGraph() = default;

void CZmGraph::Render(IGraphPainter& painter, const GraphRect& rect) {
  // The right and bottom edge belong to the background too.
  painter.FillRect({rect.left, rect.top, rect.right + 1, rect.bottom + 1},
                   GetColor(kGraphColourBackground));
  GraphRect area = ShrinkRect(rect, GetMargins());
  if (Paint(painter, area)) PaintOverlay(painter);
}
