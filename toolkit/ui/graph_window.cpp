/*
 * Shows a chart in a widget with a horizontal scroll bar below it for zooming and panning along x.
 * SetDataRange sets the limits, SetZoom derives the page width from them, and OnHScroll moves a
 * view of that width. SetZoom and OnHScroll both go through SetView, which keeps the view inside
 * the data, passes it to the chart's SetRange and calls OnViewChanged. Bar positions count from 0,
 * so xFirst_ is added to get data coordinates. The arithmetic runs in 64 bits and is clamped on
 * its way back to int.
 */
#include "toolkit/ui/graph_window.h"

#include <QLayout>
#include <QLayoutItem>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace {

constexpr const char* kControlIdProperty = "controlId";

QWidget* FindControlById(QWidget* parent, int controlId, const QWidget* except) {
  const QList<QWidget*> children = parent->findChildren<QWidget*>();
  for (QWidget* child : children) {
    if (child == except) continue;
    // Without this flag a child that has no id property would read as 0 and match a search for
    // control 0.
    bool ok = false;
    const int id = child->property(kControlIdProperty).toInt(&ok);
    if (ok && id == controlId) return child;
  }
  return nullptr;
}

int ToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

CGraphWindow::CGraphWindow(const char* chartName, QWidget* parent)
    : QWidget(parent), CZmGraphEx(chartName), scrollBar_(new QScrollBar(Qt::Horizontal, this)) {
  // The chart covers every pixel it is given: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  scrollBar_->setRange(0, 0);
  scrollBar_->setSingleStep(1);
  scrollBar_->setPageStep(0);
  // This signal comes from user actions and not from setValue, so the setValue calls in
  // SetScrollBar and OnHScroll do not lead back here. At that moment value() is still the old
  // position, from which OnHScroll counts its steps.
  connect(scrollBar_, &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(action); });
  connect(scrollBar_, &QAbstractSlider::sliderReleased, this,
          [this] { OnHScroll(SB_THUMBPOSITION); });
}

CGraphWindow::~CGraphWindow() = default;

bool CGraphWindow::CreateFromPlaceholder(QWidget* parentDialog, int controlId) {
  if (!parentDialog) return false;
  QWidget* placeholder = FindControlById(parentDialog, controlId, this);
  if (!placeholder) return false;
  // The search covers nested children, so the host may be a container inside the dialog; the
  // geometry is relative to it.
  QWidget* host = placeholder->parentWidget();
  const QRect geometry = placeholder->geometry();
  setParent(host);
  setGeometry(geometry);
  setObjectName(placeholder->objectName());
  setProperty(kControlIdProperty, controlId);
  setWindowTitle(QString::fromLatin1(kWindowText));
  // replaceWidget hands back the old layout item, which the caller must delete.
  if (host && host->layout()) delete host->layout()->replaceWidget(placeholder, this);
  delete placeholder;
  // Needed because setParent hides a widget.
  show();
  return true;
}

QRect CGraphWindow::ChartRect() const {
  return QRect(0, 0, width(), std::max(0, height() - scrollBar_->sizeHint().height()));
}

std::int64_t CGraphWindow::RangeWidth() const {
  const std::int64_t range = static_cast<std::int64_t>(xLast_) - xFirst_;
  // Two int limits can lie further apart than an int can hold; the cap keeps the width within what
  // the scroll bar accepts.
  return std::min<std::int64_t>(range, std::numeric_limits<int>::max());
}

void CGraphWindow::SetScrollBar(std::int64_t range, std::int64_t page, std::int64_t position) {
  // A Win32 bar from 0 to range - 1 with this page stops at range - page; a Qt bar's
  // maximum is that last position.
  scrollBar_->setRange(0, ToInt(std::max<std::int64_t>(0, range - page)));
  scrollBar_->setPageStep(ToInt(page));
  // Set last, because a Qt bar limits the value to the range it has at that time.
  scrollBar_->setValue(ToInt(position));
}

void CGraphWindow::SetDataRange(int xFirst, int xLast, int yFirst, int yLast) {
  xFirst_ = xFirst;
  xLast_ = xLast;
  yFirst_ = yFirst;
  yLast_ = yLast;
  // The view already equals the full range here, so the SetView call inside SetZoom normally finds
  // no change; that is why SetRange is called directly at the end.
  viewStart_ = xFirst;
  viewEnd_ = xLast;
  zoom_ = 0;
  SetZoom(1);
  SetRange(xFirst, xLast, yFirst, yLast);
}

void CGraphWindow::SetZoom(int factor) {
  const std::int64_t range = RangeWidth();
  if (range <= 0) return;
  factor = std::max(factor, 1);
  const std::int64_t oldPage = page_;
  const std::int64_t position = scrollBar_->value();
  // Never narrower than one unit: a view of width 0 has no mapping.
  const std::int64_t newPage = std::max<std::int64_t>(1, range / factor);
  std::int64_t next;
  if (oldPage <= 0)
    next = range - newPage;  // the first zoom shows the end of the data
  else if (factor == zoom_)
    next = position * newPage / oldPage;  // 64 bits: no overflow for long ranges
  else
    next = position + oldPage - newPage;  // keeps the right edge of the view
  // With data 0 to 1000 fully shown, factor 4 gives a page of 250 and position 0 + 1000 - 250 =
  // 750, a view of 750 to 1000. From a view of 0 to 250, factor 2 gives 0 + 250 - 500 = -250,
  // which is raised to 0. The page lies between 1 and range, so the upper bound is not negative.
  next = std::clamp<std::int64_t>(next, 0, range - newPage);

  zoom_ = factor;
  page_ = newPage;
  SetScrollBar(range, newPage, next);
  SetView(ToInt(xFirst_ + next), ToInt(xFirst_ + next + newPage));
  update();
}

void CGraphWindow::SetView(int start, int end) {
  if ((start == viewStart_ && end == viewEnd_) || RangeWidth() < 1) return;
  std::int64_t first = start;
  std::int64_t last = end;
  // The view is shifted as a whole: for data 0 to 1000, a request for 900 to 1150 becomes 750 to
  // 1000.
  const std::int64_t width = last - first;
  if (first < xFirst_) {
    first = xFirst_;
    last = first + width;
  } else if (last > xLast_) {
    last = xLast_;
    first = last - width;
  }
  // After the shift the view may be the current one again, as when scrolling on at the end; then
  // OnViewChanged is not called.
  if (ToInt(first) == viewStart_ && ToInt(last) == viewEnd_) return;
  viewStart_ = ToInt(first);
  viewEnd_ = ToInt(last);
  SetRange(viewStart_, viewEnd_, yFirst_, yLast_);
  OnViewChanged(viewStart_, viewEnd_);
}

void CGraphWindow::OnHScroll(int code) {
  const std::int64_t position = scrollBar_->value();
  const std::int64_t last = scrollBar_->maximum();
  std::int64_t next;
  switch (code) {
    case SB_LINELEFT: next = position - 1; break;
    case SB_LINERIGHT: next = position + 1; break;
    case SB_PAGELEFT: next = position - page_; break;
    case SB_PAGERIGHT: next = position + page_; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = scrollBar_->sliderPosition(); break;
    case SB_LEFT: next = 0; break;
    case SB_RIGHT: next = last; break;  // the end itself, not where the thumb was dragged
    default: return;
  }
  next = std::clamp<std::int64_t>(next, 0, last);
  SetView(ToInt(xFirst_ + next), ToInt(xFirst_ + next + page_));
  // Qt adopts the slider position as the value once the action handler returns; setValue moves
  // both, so the bar ends up on the clamped position.
  scrollBar_->setValue(ToInt(next));
  update();
}

void CGraphWindow::OnScrollAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: OnHScroll(SB_LINELEFT); break;
    case QAbstractSlider::SliderSingleStepAdd: OnHScroll(SB_LINERIGHT); break;
    case QAbstractSlider::SliderPageStepSub: OnHScroll(SB_PAGELEFT); break;
    case QAbstractSlider::SliderPageStepAdd: OnHScroll(SB_PAGERIGHT); break;
    case QAbstractSlider::SliderToMinimum: OnHScroll(SB_LEFT); break;
    case QAbstractSlider::SliderToMaximum: OnHScroll(SB_RIGHT); break;
    case QAbstractSlider::SliderMove: OnHScroll(SB_THUMBTRACK); break;
    default: break;
  }
}

void CGraphWindow::OnViewChanged(int, int) {}

void CGraphWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, ChartRect());
}

void CGraphWindow::resizeEvent(QResizeEvent* event) {
  // The same height as in ChartRect, so that chart and bar meet without overlapping. In a window
  // lower than the bar the chart's rectangle is empty and Paint draws nothing.
  const int bar = scrollBar_->sizeHint().height();
  scrollBar_->setGeometry(0, std::max(0, height() - bar), width(), bar);
  QWidget::resizeEvent(event);
}
