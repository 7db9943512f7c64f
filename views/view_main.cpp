/*
 * Builds a tab from two placeholder frames, stacked in a layout and each then swapped for its real
 * view.
 */
#include "views/view_main.h"

#include <QFrame>
#include <QVBoxLayout>

#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "views/sub_view_run_data.h"
#include "views/view_ctrl_flow.h"

CViewMain::CViewMain(QWidget* parent)
    : QWidget(parent), runData_(new CSubViewRunData(-1)), ctrlFlow_(new CViewCtrlFlow) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int id : {kIdRunDataPlace, kIdCtrlFlowPlace}) {
    auto* place = new QFrame(this);
    SetControlId(place, id);
    layout->addWidget(place);
  }
  // The frames need their ids by now, because the swap is asked for by id.
  ReplaceControl(this, kIdRunDataPlace, runData_);
  ReplaceControl(this, kIdCtrlFlowPlace, ctrlFlow_);
  // Slot 0 is the strip, following the loop's order.
  layout->setStretch(0, 0);
  layout->setStretch(1, 1);
}
