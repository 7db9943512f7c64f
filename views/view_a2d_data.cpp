/*
 * Builds two container widgets whose constructors do the work: each stacks empty frames that carry
 * control ids, then has its children created or placed on those ids. The frames must therefore be
 * in the layout before a child is attached.
 */
#include "views/view_a2d_data.h"

#include <QFrame>
#include <QVBoxLayout>

#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "views/graph_a2d_data.h"
#include "views/sub_view_run_data.h"
#include "views/view_ctrl_flow.h"

namespace {

QFrame* Placeholder(QWidget* parent, int id) {
  auto* frame = new QFrame(parent);
  SetControlId(frame, id);
  return frame;
}

}  // namespace

CViewA2dData::CViewA2dData(QWidget* parent)
    : QWidget(parent), strip_(new CSubViewRunData(kStripTemplate)), graph_(new CGraphA2dData) {
  SetControlId(this, kIdd);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Stretch 0 against the chart's 1 gives added height to the chart.
  layout->addWidget(Placeholder(this, kIdStrip), 0);
  layout->addWidget(Placeholder(this, kIdChart), 1);
  // When placing fails the pointer is dropped, so Strip() can return null and callers must check
  // it.
  if (!PlaceChildDialog(this, kIdStrip, strip_)) strip_ = nullptr;
  graph_->CreateFromPlaceholder(this, kIdChart);
}

CViewBothData::CViewBothData(QWidget* parent)
    : QWidget(parent), ctrlFlow_(new CViewCtrlFlow), graph_(new CGraphA2dData) {
  SetControlId(this, kIdd);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Both halves share added height equally.
  layout->addWidget(Placeholder(this, kIdCtrlFlow), 1);
  layout->addWidget(Placeholder(this, kIdChart), 1);
  if (!PlaceChildDialog(this, kIdCtrlFlow, ctrlFlow_)) ctrlFlow_ = nullptr;
  graph_->CreateFromPlaceholder(this, kIdChart);
}
