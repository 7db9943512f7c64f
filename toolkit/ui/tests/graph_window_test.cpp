// The chart window: zoom and scrolling over a data range (through OnHScroll and through
// the real scroll bar), taking a placeholder's place on a dialog, and painting.
#include "toolkit/ui/graph_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>
#include <utility>
#include <vector>

#include "support/graph_test_application.h"

namespace {

// Moves a CGraphWindow over its data range by zooms, scroll codes and its real scroll bar, and
// compares the visible part with the expected one. Scroll, Zoom, Drag and Action each pair a named
// action with the view it must lead to. RunSteps carries out a table of them on one window, so
// each expected view builds on the step before, and checks after each step that scroll bar and
// chart range agree with the view. RecordingWindow keeps the reported view changes for tests about
// notifications. The last tests put the window in a dialog control's place and look at its painted
// pixels.
class RecordingWindow : public CGraphWindow {
 public:
  RecordingWindow() : CGraphWindow("Graph_A2dData") {}
  std::vector<std::pair<int, int>> views;

 protected:
  void OnViewChanged(int start, int end) override { views.push_back({start, end}); }
};

class GraphWindowTest : public testing::Test {
 protected:
  // Qt needs the application object before the first widget is made.
  void SetUp() override { EnsureGraphTestApplication(); }
};

// The visible stretch in data units and the factor it results from: 1000 units at zoom 4 show 1000
// / 4 = 250.
struct View {
  int start, end, zoom;
  friend bool operator==(const View&, const View&) = default;
};

View ViewOf(const CGraphWindow& w) { return {w.GetViewStart(), w.GetViewEnd(), w.GetZoom()}; }

// GoogleTest finds this by argument-dependent lookup; without it a failed comparison would print
// the bytes of a View.
void PrintTo(const View& v, std::ostream* os) {
  *os << v.start << "..." << v.end << " at zoom " << v.zoom;
}

// The expected view is the state after the action, not the change made by it, so inserting or
// moving a step affects the ones that follow.
struct Step {
  const char* name;
  std::function<void(CGraphWindow&)> act;
  View expected;
};

// Scroll bar positions count from 0 and views from the first data value, hence the added
// GetXFirst: with data from 100 to 1100, a view starting at 850 belongs to position 750.
void RunSteps(CGraphWindow& window, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act(window);
    EXPECT_EQ(ViewOf(window), step.expected);
    // The scroll bar and the chart's range agree with the view.
    EXPECT_EQ(window.HorizontalScrollBar()->value() + window.GetXFirst(), window.GetViewStart());
    const GraphRange range = window.DataGroup().GetRange();
    EXPECT_EQ(range.xMinimum, window.GetViewStart());
    EXPECT_EQ(range.xMaximum, window.GetViewEnd());
  }
}

// Calls OnHScroll directly, without the scroll bar; Action takes the way through the bar.
Step Scroll(const char* name, int code, View expected) {
  return {name, [code](CGraphWindow& w) { w.OnHScroll(code); }, expected};
}

Step Zoom(const char* name, int factor, View expected) {
  return {name, [factor](CGraphWindow& w) { w.SetZoom(factor); }, expected};
}

Step Drag(const char* name, int position, View expected) {
  return {name,
          [position](CGraphWindow& w) {
            QScrollBar* bar = w.HorizontalScrollBar();
            // While the slider is down, Qt reports a new position as a mouse drag would, with
            // sliderMoved. It is released again so that the next step starts from a resting bar.
            bar->setSliderDown(true);
            bar->setSliderPosition(position);
            bar->setSliderDown(false);
          },
          expected};
}

Step Action(const char* name, QAbstractSlider::SliderAction action, View expected) {
  return {name, [action](CGraphWindow& w) { w.HorizontalScrollBar()->triggerAction(action); },
          expected};
}

TEST_F(GraphWindowTest, ZoomAndScrollOverAThousandUnits) {
  CGraphWindow window("Graph_A2dData");
  // At zoom 4 a page is 250 units and a line is 1. A change of zoom keeps the right edge: 750 ...
  // 1000 becomes 500 ... 1000 at zoom 2. Moves past either end stop there with the width
  // unchanged.
  RunSteps(window,
           {
               {"a new data range shows all of it",
                [](CGraphWindow& w) { w.SetDataRange(0, 1000, -2000, 2000); },
                {0, 1000, 1}},
               Zoom("zoom 4 shows a quarter, at the end", 4, {750, 1000, 4}),
               Scroll("page left", CGraphWindow::SB_PAGELEFT, {500, 750, 4}),
               Scroll("page left again", CGraphWindow::SB_PAGELEFT, {250, 500, 4}),
               Scroll("page right", CGraphWindow::SB_PAGERIGHT, {500, 750, 4}),
               Scroll("line right", CGraphWindow::SB_LINERIGHT, {501, 751, 4}),
               Scroll("line left", CGraphWindow::SB_LINELEFT, {500, 750, 4}),
               Scroll("to the left end", CGraphWindow::SB_LEFT, {0, 250, 4}),
               Scroll("a line left of the start stays", CGraphWindow::SB_LINELEFT, {0, 250, 4}),
               Drag("dragging the thumb to the end", 750, {750, 1000, 4}),
               Scroll("a page right of the end stays", CGraphWindow::SB_PAGERIGHT, {750, 1000, 4}),
               Zoom("zoom 4 to 2 keeps the right edge", 2, {500, 1000, 2}),
               Drag("dragging to 100", 100, {100, 600, 2}),
               Scroll("to the right end", CGraphWindow::SB_RIGHT, {500, 1000, 2}),
               Zoom("zoom 2 to 4 keeps the right edge", 4, {750, 1000, 4}),
               Scroll("an unknown code does nothing", CGraphWindow::SB_ENDSCROLL, {750, 1000, 4}),
               {"a new data range resets zoom and view",
                [](CGraphWindow& w) { w.SetDataRange(0, 2000, -10, 10); },
                {0, 2000, 1}},
           });
  // Zoom 1 shows the whole range, so the bar has nowhere to go.
  EXPECT_EQ(window.HorizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(window.DataGroup().GetRange(), (GraphRange{0, 2000, -10, 10}));
}

TEST_F(GraphWindowTest, TheRealScrollBarDrivesTheView) {
  CGraphWindow window("Graph_A2dData");
  window.SetDataRange(0, 1000, 0, 100);
  window.SetZoom(4);
  EXPECT_EQ(window.HorizontalScrollBar()->maximum(), 750);  // range less one page
  EXPECT_EQ(window.HorizontalScrollBar()->pageStep(), 250);
  // The last step starts at the bar's maximum, where its value cannot change, and the view has to
  // stay as well.
  RunSteps(window,
           {
               Action("page left", QAbstractSlider::SliderPageStepSub, {500, 750, 4}),
               Action("step right", QAbstractSlider::SliderSingleStepAdd, {501, 751, 4}),
               Action("to the minimum", QAbstractSlider::SliderToMinimum, {0, 250, 4}),
               Action("to the maximum", QAbstractSlider::SliderToMaximum, {750, 1000, 4}),
               Action("page right at the end", QAbstractSlider::SliderPageStepAdd, {750, 1000, 4}),
           });
}

TEST_F(GraphWindowTest, ScrollingToTheRightEndIgnoresWhereTheThumbWasLeft) {
  CGraphWindow window("Graph_A2dData");
  window.SetDataRange(0, 1000, 0, 100);
  window.SetZoom(4);
  QScrollBar* bar = window.HorizontalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(100);  // the thumb is still held at 100
  // The view follows the thumb during the drag, before it is released: 100 plus the width of 250.
  EXPECT_EQ(ViewOf(window), (View{100, 350, 4}));
  // A scroll that started from the held thumb would stay near 100; the right end has to come from
  // the data range, 1000 - 250 = 750.
  window.OnHScroll(CGraphWindow::SB_RIGHT);
  EXPECT_EQ(ViewOf(window), (View{750, 1000, 4}));
  bar->setSliderDown(false);
}

TEST_F(GraphWindowTest, LongRangesZoomAndScrollWithoutOverflow) {
  CGraphWindow window("Graph_A2dData");
  // 150000 x 50000 is 7500000000, while a 32-bit int ends at 2147483647. Zoom 100 shows 200000 /
  // 100 = 2000 units, and with the right edge kept at 150000 the view starts at 148000.
  RunSteps(window, {
                       {"200000 units",
                        [](CGraphWindow& w) { w.SetDataRange(0, 200000, 0, 10); },
                        {0, 200000, 1}},
                       Zoom("zoom 4", 4, {150000, 200000, 4}),
                       // position x new page overflows 32 bits here: 150000 x 50000
                       Zoom("the same zoom again keeps the view", 4, {150000, 200000, 4}),
                       Scroll("page left", CGraphWindow::SB_PAGELEFT, {100000, 150000, 4}),
                       Zoom("zoom 100", 100, {148000, 150000, 100}),
                       Zoom("zoom 100 again", 100, {148000, 150000, 100}),
                   });
}

TEST_F(GraphWindowTest, EdgesOfTheDataRange) {
  {
    SCOPED_TRACE("a range that does not start at 0");
    CGraphWindow window("Graph_A2dData");
    // Zoom 4 shows 250 of the 1000 units, so the view starts at 1100 - 250 = 850, and the left end
    // is 100, not 0.
    RunSteps(window, {
                         {"100 to 1100",
                          [](CGraphWindow& w) { w.SetDataRange(100, 1100, 0, 1); },
                          {100, 1100, 1}},
                         Zoom("zoom 4", 4, {850, 1100, 4}),
                         Scroll("left end", CGraphWindow::SB_LEFT, {100, 350, 4}),
                         Scroll("page right", CGraphWindow::SB_PAGERIGHT, {350, 600, 4}),
                     });
  }
  {
    SCOPED_TRACE("a zoom beyond the range still shows one unit");
    CGraphWindow window("Graph_A2dData");
    window.SetDataRange(0, 50, 0, 1);
    // 50 / 100 is 0 in whole units, so the width is raised to 1. The zoom still reads 100, as it
    // was set.
    window.SetZoom(100);
    EXPECT_EQ(ViewOf(window), (View{49, 50, 100}));
    window.SetZoom(0);  // counts as 1
    EXPECT_EQ(ViewOf(window), (View{0, 50, 1}));
  }
  {
    SCOPED_TRACE("an empty data range leaves zoom and view alone");
    RecordingWindow window;
    // An empty range has no width to divide or to scroll over, so the three calls that follow
    // change nothing and report nothing. The zoom reads 0 here, not the 1 that a range with data
    // starts with.
    window.SetDataRange(5, 5, 0, 1);
    window.SetZoom(4);
    window.SetView(0, 10);
    window.OnHScroll(CGraphWindow::SB_PAGERIGHT);
    EXPECT_EQ(ViewOf(window), (View{5, 5, 0}));
    EXPECT_TRUE(window.views.empty());
  }
}

TEST_F(GraphWindowTest, OnViewChangedFollowsEveryChangeOfTheViewOnly) {
  RecordingWindow window;
  window.SetDataRange(0, 1000, 0, 100);
  EXPECT_TRUE(window.views.empty());  // all of it was in view already
  window.SetZoom(4);
  window.OnHScroll(CGraphWindow::SB_RIGHT);  // already there
  window.OnHScroll(CGraphWindow::SB_PAGELEFT);
  // The width of 250 is kept and the start moved up to the first data value, which gives 0 ...
  // 250.
  window.SetView(-100, 150);  // moved inside the range, width kept
  window.SetView(0, 250);     // unchanged
  // Five calls but three entries: the scroll to the right end and the last SetView left the view
  // as it was.
  const std::vector<std::pair<int, int>> expected = {{750, 1000}, {500, 750}, {0, 250}};
  EXPECT_EQ(window.views, expected);
}

TEST_F(GraphWindowTest, TakesThePlaceOfADialogControl) {
  QWidget dialog;
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("above"));
  auto* placeholder = new QLabel("graph here");
  placeholder->setObjectName("graphFrame");
  // The search goes by this property, not by the object name; the second placeholder below has no
  // name at all.
  placeholder->setProperty("controlId", 1000);
  layout->addWidget(placeholder);
  layout->addWidget(new QLabel("below"));
  // Turns null when the label is deleted, which the plain pointer could not show.
  QPointer<QLabel> watch(placeholder);

  CGraphWindow missing("Graph_A2dData");
  // An unknown id and a null dialog are both refused, and the window is left without a parent.
  EXPECT_FALSE(missing.CreateFromPlaceholder(&dialog, 1001));
  EXPECT_EQ(missing.parentWidget(), nullptr);
  EXPECT_FALSE(missing.CreateFromPlaceholder(nullptr, 1000));

  CGraphWindow window("Graph_A2dData");
  // The label is deleted during this call, so placeholder must not be used after it.
  ASSERT_TRUE(window.CreateFromPlaceholder(&dialog, 1000));
  EXPECT_TRUE(watch.isNull());  // the control is gone
  EXPECT_EQ(window.parentWidget(), &dialog);
  // The slot between "above" and "below", where the label was.
  EXPECT_EQ(layout->indexOf(&window), 1);
  EXPECT_EQ(window.property("controlId").toInt(), 1000);
  EXPECT_EQ(window.objectName(), "graphFrame");
  EXPECT_EQ(window.windowTitle(), "VGraph");
  window.setParent(nullptr);  // the window is this test's, not the dialog's

  // Without a layout the window takes the control's geometry, inside a group too.
  QWidget bare;
  QWidget group(&bare);
  group.setGeometry(10, 10, 300, 200);
  // A grandchild of bare: the search has to go down into the group. The window must then become
  // the group's child, because the geometry it takes over is relative to the group.
  auto* frame = new QLabel(&group);
  frame->setProperty("controlId", 1167);
  frame->setGeometry(5, 6, 200, 100);
  CGraphWindow placed("Graph_A2dData");
  ASSERT_TRUE(placed.CreateFromPlaceholder(&bare, 1167));
  EXPECT_EQ(placed.parentWidget(), &group);
  EXPECT_EQ(placed.geometry(), QRect(5, 6, 200, 100));
  placed.setParent(nullptr);
}

TEST_F(GraphWindowTest, PaintsTheChartAboveItsScrollBar) {
  CGraphWindow window("Graph_A2dData");
  window.resize(400, 300);
  window.SetDataRange(0, 100, 0, 100);
  // One value for all samples gives a flat line at half height, so the pixel checked at sample 40
  // lies on a level run.
  std::vector<std::int32_t> values(100, 50);
  window.SetChannelData(0, values.data(), values.size());
  // grab paints the window without showing it. The plot rectangle is read afterwards, when the
  // chart has been laid out.
  const QImage image = window.grab().toImage();
  const QRect chart = window.ChartRect();
  EXPECT_EQ(chart.width(), 400);
  EXPECT_LT(chart.height(), 300);
  // QRect::bottom is the last row inside the chart, so the bar begins one row below it, without
  // gap or overlap.
  EXPECT_EQ(window.HorizontalScrollBar()->geometry().top(), chart.bottom() + 1);

  const GraphRect plot = window.Axis().GetPlotRect();
  const GraphPoint p = window.DataGroup().DataToDevice(plot, 40, 50);
  const COLORREF colour = window.GetChannelColor(0);
  // The chart begins at the window's top left corner, so its device points need no shift to become
  // image pixels.
  EXPECT_EQ(image.pixel(p.x, p.y), qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

}  // namespace
