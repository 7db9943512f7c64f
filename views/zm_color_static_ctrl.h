// CZmColorStaticCtrl: a small colour marker in place of a static control, a rectangle in a
// background colour crossed by a two-pixel line in a line colour through its middle. The
// PID panel puts one beside each trace's check box to show the trace's colour on the
// chart's background.
#pragma once

#include <QWidget>

#include "toolkit/colour_scheme.h"

class CZmColorStaticCtrl : public QWidget {
  Q_OBJECT

 public:
  // "No colour": that part is not painted.
  static constexpr COLORREF kNoColour = 0xFFFFFFFF;

  explicit CZmColorStaticCtrl(QWidget* parent = nullptr);

  // Takes the control's place: its parent, geometry, layout slot, control id and name, and
  // its parent's font; the control itself is destroyed. False (nothing changed) without a
  // control or when the control is not inside a window.
  bool AttachControl(QWidget* control);

  // Store the colour and repaint when the marker is on screen.
  void SetLineColor(COLORREF colour);
  void SetBackColor(COLORREF colour);
  COLORREF LineColor() const { return lineColour_; }
  COLORREF BackColor() const { return backColour_; }

  // The size of the control it replaced, so that a layout keeps the marker as big.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  COLORREF lineColour_ = kNoColour;
  COLORREF backColour_ = kNoColour;
  QSize placeSize_;
};
