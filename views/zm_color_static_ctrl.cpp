/*
 * Takes over the place of an existing control and paints a colour band there. AttachControl copies
 * all it needs from the old control before deleting it, the size hint included, which sizeHint
 * then gives to the layout. The colour setters only store a value and request a repaint.
 */
#include "views/zm_color_static_ctrl.h"

#include <QLayout>
#include <QPainter>

#include "toolkit/ui/dialog_controls.h"

namespace {

QColor ToQColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

CZmColorStaticCtrl::CZmColorStaticCtrl(QWidget* parent) : QWidget(parent) {
  // The marker paints every pixel it owns itself; there is no background to erase.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

bool CZmColorStaticCtrl::AttachControl(QWidget* control) {
  if (!control || control == this) return false;
  QWidget* host = control->parentWidget();
  if (!host) return false;
  const QRect geometry = control->geometry();
  setParent(host);
  setGeometry(geometry);
  setObjectName(control->objectName());
  SetControlId(this, ControlId(control));
  setSizePolicy(control->sizePolicy());
  setMinimumSize(control->minimumSize());
  setMaximumSize(control->maximumSize());
  placeSize_ = control->sizeHint();
  // replaceWidget hands back the old layout item, which the caller must free. The old control is
  // not deleted with it.
  if (host->layout()) delete host->layout()->replaceWidget(control, this);
  // Read before the control goes. setParent has hidden the marker, so it needs the explicit
  // setVisible below.
  const bool visible = control->isVisibleTo(host);
  delete control;
  setFont(host->font());
  setVisible(visible);
  return true;
}

QSize CZmColorStaticCtrl::sizeHint() const {
  return placeSize_.isValid() ? placeSize_ : QWidget::sizeHint();
}

void CZmColorStaticCtrl::SetLineColor(COLORREF colour) {
  lineColour_ = colour;
  update();
}

void CZmColorStaticCtrl::SetBackColor(COLORREF colour) {
  backColour_ = colour;
  update();
}

void CZmColorStaticCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  if (backColour_ != kNoColour) painter.fillRect(client, ToQColor(backColour_));
  // A band of two rows whose upper row is (top + bottom) / 2 - 1, bottom exclusive.
  const int top = (client.top() + client.top() + client.height()) / 2 - 1;
  // With a height of 10 the upper row is 10 / 2 - 1 = 4, so rows 4 and 5 are filled.
  if (lineColour_ != kNoColour)
    painter.fillRect(QRect(client.left(), top, client.width(), 2), ToQColor(lineColour_));
}
