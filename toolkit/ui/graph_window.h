// CGraphWindow: the child window that shows one chart, with a horizontal scroll bar and a
// zoom factor for looking at part of a long data range. The chart windows of the views
// derive from it and override OnViewChanged and the label hooks.
#pragma once

#include <QWidget>
#include <cstdint>

#include "toolkit/ui/graph_ex.h"

class QScrollBar;

class CGraphWindow : public QWidget, public CZmGraphEx {
  Q_OBJECT

 public:
  // Window text of a chart window that took a placeholder's place.
  static constexpr const char* kWindowText = "VGraph";

  // Scroll codes with their Win32 numbers, for OnHScroll.
  enum ScrollCode : int {
    SB_LINELEFT = 0,
    SB_LINERIGHT = 1,
    SB_PAGELEFT = 2,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_LEFT = 6,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
  };

  explicit CGraphWindow(const char* chartName, QWidget* parent = nullptr);
  ~CGraphWindow() override;

  // Takes the place of the parent's control with this control id (the "controlId"
  // property): same parent widget, geometry, layout slot, id and object name; the control
  // is destroyed. False when there is no such control; nothing is changed then.
  bool CreateFromPlaceholder(QWidget* parentDialog, int controlId);

  // The whole data range; resets the view to all of it at zoom factor 1.
  void SetDataRange(int xFirst, int xLast, int yFirst, int yLast);
  // Factor n shows 1/n of the data range (values below 1 count as 1). Changing the factor
  // keeps the right edge of the view where it was; the first zoom shows the end of the
  // data. Nothing happens while the data range is empty.
  void SetZoom(int factor);
  // Shows data x from start to end, moved inside the data range keeping its width.
  void SetView(int start, int end);
  // Moves the view as the scroll bar's code asks (the Win32 codes above).
  void OnHScroll(int code);

  int GetZoom() const { return zoom_; }
  int GetViewStart() const { return viewStart_; }
  int GetViewEnd() const { return viewEnd_; }
  int GetXFirst() const { return xFirst_; }
  int GetXLast() const { return xLast_; }
  int GetYFirst() const { return yFirst_; }
  int GetYLast() const { return yLast_; }
  QScrollBar* HorizontalScrollBar() const { return scrollBar_; }
  // The part of the window the chart is drawn into (all but the scroll bar).
  QRect ChartRect() const;

  // Called after the visible part of the data changed; the default does nothing.
  virtual void OnViewChanged(int start, int end);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Width of the data range, at most the scroll bar's int range.
  std::int64_t RangeWidth() const;
  // The scroll bar set up as a Win32 bar from 0 to range - 1 with this page.
  void SetScrollBar(std::int64_t range, std::int64_t page, std::int64_t position);
  void OnScrollAction(int action);

  QScrollBar* scrollBar_;
  int xFirst_ = 0;
  int xLast_ = 0;
  int yFirst_ = 0;
  int yLast_ = 0;
  int viewStart_ = 0;
  int viewEnd_ = 0;
  int zoom_ = 0;
  std::int64_t page_ = 0;  // the scroll bar's page; 0 until the first zoom
};
