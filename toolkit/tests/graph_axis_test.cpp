// Layout of a chart around its plot: tick labels (skipping, hooks, empty texts), the room
// they take, the grid, and the strips of the title and the axis captions. The recording
// painter's text is 6 pixels a character wide and 10 high.
#include "toolkit/graph_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/recording_painter.h"
#include "toolkit/graph_texts.h"

namespace {

using LabelHook = std::function<void(std::string&, double)>;

// A root that lends its label hooks to the axis, as the chart facade does.
class HookRoot : public CZmGraphObject {
 public:
  // The axis passes its text in for change. Without a hook the text stays as formatted, and the
  // two unnamed arguments are ignored.
  void FormatXLabel(std::string& text, double value, double, double) override {
    if (xHook) xHook(text, value);
  }
  void FormatYLabel(std::string& text, double value, double, double) override {
    if (yHook) yHook(text, value);
  }
  LabelHook xHook, yHook;
};

struct Chart {
  HookRoot root;
  CZmGraphObjAxis axis;
  CZmGraphObjAxisLabelX0 xCaption;
  CZmGraphObjAxisLabelY0 yCaption;
  RecordingPainter painter;

  Chart() {
    // Background and grid colours are set on the root and the foreground on the axis. Labels and
    // grid lines must later show the root's values, which proves that a child without its own
    // colour takes its parent's.
    root.SetColor(kGraphColourBackground, 0x000000);
    root.SetColor(kGraphColourGrid, 0x808080);
    axis.SetColor(kGraphColourForeground, 0xFFFFFF);
    // The children are members of this struct, so the root must not delete them.
    root.AddChild(&axis, ChildOwnership::kBorrowed);
    axis.AddChild(&xCaption, ChildOwnership::kBorrowed);
    axis.AddChild(&yCaption, ChildOwnership::kBorrowed);
  }
  GraphRect Paint(GraphRect area) {
    // Paint shrinks the area it is given to what remains for the data. The parameter is a copy, so
    // the caller's rectangle is untouched and the remainder is returned.
    axis.Paint(painter, area);
    return area;
  }
  // Texts drawn by the axis, in drawing order (X labels come before Y labels).
  std::vector<std::string> Labels() const { return painter.TextStrings(); }
};

// One row of the layout table. An empty yHook means that labels stay as formatted, and plot is
// both the axis rectangle and the area left over.
struct LabelCase {
  const char* name;
  int width;
  int xDivisions, yDivisions;
  GraphScale x, y;
  LabelHook yHook;
  GraphRect plot;
  std::vector<std::string> labels;
};

// Traces of the sizes: X labels cost 10 + 1 pixels, so the bottom moves from 199 to 188. With
// labels switched on but none to draw, the gap of one pixel remains and gives 198. The widest Y
// label, "10", is 12 pixels and puts the left edge at 13, and "<0>" with 18 puts it at 19.
TEST(GraphAxisLabels, RoomAndLabelsFollowScalesHooksAndWidth) {
  const GraphScale off{};
  const GraphScale x100{kGraphScaleLabels, "%.0f", 0, 100};
  // Used with 9 divisions of 10 each. At step 2 the labels fall on divisions 0, 2, 4, 6 and 8, so
  // division 9 with its 90 is passed over.
  const GraphScale x90{kGraphScaleLabels, "%.0f", 0, 90};
  const GraphScale y10{kGraphScaleLabels, "%.0f", 0, 10};
  const std::vector<std::string> tens = {"0",  "10", "20", "30", "40", "50",
                                         "60", "70", "80", "90", "100"};
  // Area 0,0,width,200; the axis margins leave width - 1 by 199. Each label line takes
  // its height plus one pixel; the Y labels their widest width plus one.
  const LabelCase cases[] = {
      {"X labels on every division", 300, 10, 10, x100, off, {}, {0, 0, 299, 188}, tens},
      {"X minimum equal to maximum: no labels, one pixel of gap",
       300,
       10,
       10,
       {kGraphScaleLabels, "%.0f", 5, 5},
       off,
       {},
       {0, 0, 299, 198},
       {}},
      {"empty format: no labels",
       300,
       10,
       10,
       {kGraphScaleLabels, "", 0, 100},
       off,
       {},
       {0, 0, 299, 198},
       {}},
      {"narrow chart draws every second label",
       150,
       10,
       10,
       x100,
       off,
       {},
       {0, 0, 149, 188},
       {"0", "20", "40", "60", "80", "100"}},
      {"odd divisions at step 2 lose the last label",
       150,
       9,
       10,
       x90,
       off,
       {},
       {0, 0, 149, 188},
       {"0", "20", "40", "60", "80"}},
      {"Y labels take the widest label",
       300,
       10,
       10,
       off,
       y10,
       {},
       {13, 0, 299, 199},
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"a hook that empties the third Y label ends them and frees the room",
       300,
       10,
       10,
       off,
       y10,
       [](std::string& text, double value) {
         // The hook also takes part in measuring: the empty text ends the labels after "1", and
         // the left edge is 1 instead of 13.
         if (value == 2) text.clear();
       },
       {1, 0, 299, 199},
       {"0", "1"}},
      {"a hook rewrites labels",
       300,
       10,
       1,
       off,
       {kGraphScaleLabels, "%.0f", 0, 1},
       [](std::string& text, double) { text = "<" + text + ">"; },
       {19, 0, 299, 199},
       {"<0>", "<1>"}},
      {"zero divisions show no labels", 300, 0, 0, x100, y10, {}, {0, 0, 299, 199}, {}},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Chart chart;
    chart.axis.SetDivisions(c.xDivisions, c.yDivisions);
    chart.axis.SetXScale(c.x.format, c.x.minimum, c.x.maximum, c.x.flags);
    chart.axis.SetYScale(c.y.format, c.y.minimum, c.y.maximum, c.y.flags);
    // The hook has to be in place before Paint, which both measures and draws the labels.
    chart.root.yHook = c.yHook;
    const GraphRect left = chart.Paint({0, 0, c.width, 200});
    EXPECT_EQ(chart.axis.GetPlotRect(), c.plot);
    EXPECT_EQ(left, c.plot);  // the data group gets the plot rectangle
    EXPECT_EQ(chart.Labels(), c.labels);
  }
}

TEST(GraphAxisLabels, LabelsSitOnTheirDivisions) {
  Chart chart;
  chart.axis.SetXScale("%.0f", 0, 100, kGraphScaleLabels);
  chart.axis.SetYScale("%.0f", 0, 10, kGraphScaleLabels);
  chart.Paint({0, 0, 300, 200});
  const GraphRect plot = chart.axis.GetPlotRect();
  // Both axes keep their default of 10 divisions, which gives 11 labels each. The plot is 286 by
  // 188, so X label "50" starts at 13 + 143 - 6 = 150 and Y label "5" has its top at 188 - 94 - 5
  // = 89.
  ASSERT_EQ(plot, (GraphRect{13, 0, 299, 188}));
  const int w = plot.Width(), h = plot.Height();

  // The X labels are drawn first (11 of them), then the Y labels.
  const auto& texts = chart.painter.texts;
  ASSERT_EQ(texts.size(), 22u);
  struct {
    bool yAxis;
    const char* text;
    GraphPoint anchor;
  } const cases[] = {
      {false, "0", {plot.left, plot.bottom + 1}},                      // left-aligned
      {false, "50", {plot.left + 5 * w / 10 - 6, plot.bottom + 1}},    // centred
      {false, "100", {plot.right - 18, plot.bottom + 1}},              // right-aligned
      {true, "0", {plot.left - 1 - 6, plot.bottom - 10}},              // bottom on the bottom
      {true, "5", {plot.left - 1 - 6, plot.bottom - 5 * h / 10 - 5}},  // centred
      {true, "10", {plot.left - 1 - 12, plot.top}},                    // top on the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.yAxis ? "Y " : "X ") + c.text);
    // Texts such as "0" and "10" occur on both axes, so the search is limited to the 11 labels of
    // the axis in question.
    const auto first = texts.begin() + (c.yAxis ? 11 : 0);
    const auto text =
        std::find_if(first, first + 11, [&](const auto& t) { return t.text == c.text; });
    // Stops the test before the iterator is used when the label was not drawn.
    ASSERT_NE(text, first + 11);
    EXPECT_EQ(text->anchor, c.anchor);
    EXPECT_EQ(text->colour, 0xFFFFFFu);
    EXPECT_EQ(text->background, 0x000000u);
  }
}

TEST(GraphAxisGrid, LinesOnEveryDivisionIncludingBothBorders) {
  Chart chart;
  chart.axis.SetDivisions(4, 2);
  chart.axis.SetXScale("%.0f", 3, 3, kGraphScaleLabels);  // no labels, the grid stays
  chart.Paint({0, 0, 101, 51});
  // The margins leave 100 by 50, and the gap below the plot takes one more pixel although no label
  // is drawn.
  const GraphRect plot{0, 0, 100, 49};
  ASSERT_EQ(chart.axis.GetPlotRect(), plot);

  std::vector<std::pair<GraphPoint, GraphPoint>> expected;
  // The vertical lines come first, then the horizontal ones. Positions use integer division, so
  // the middle of a height of 49 is 24.
  for (int x : {0, 25, 50, 75, 100}) expected.push_back({{x, 0}, {x, 49}});
  for (int y : {0, 24, 49}) expected.push_back({{0, y}, {100, y}});
  ASSERT_EQ(chart.painter.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chart.painter.lines[i].from, expected[i].first);
    EXPECT_EQ(chart.painter.lines[i].to, expected[i].second);
    EXPECT_EQ(chart.painter.lines[i].pen.colour, 0x808080u);
  }

  // Both grids switched off on the axis itself.
  Chart bare;
  bare.axis.ModifyFlags(kGraphXGrid | kGraphYGrid, 0);
  bare.Paint({0, 0, 101, 51});
  EXPECT_TRUE(bare.painter.lines.empty());
}

TEST(GraphAxisPaint, AHiddenAxisTakesNothingAndDrawsNothing) {
  Chart chart;
  // X labels are switched on so that a visible axis would take room. Hidden, it must not even
  // apply its one-pixel margins.
  chart.axis.SetXScale("%.0f", 0, 100, kGraphScaleLabels);
  chart.axis.Show(false);
  const GraphRect area{0, 0, 300, 200};
  EXPECT_EQ(chart.Paint(area), area);
  EXPECT_TRUE(chart.painter.texts.empty());
  EXPECT_TRUE(chart.painter.lines.empty());
}

// One row of the caption table. texts and strips are compared by index, so they must be listed in
// drawing order, X caption before Y caption.
struct CaptionCase {
  const char* name;
  const char* xText;
  const char* yText;
  GraphRect plot;
  std::vector<std::pair<std::string, GraphPoint>> texts;  // text, anchor
  std::vector<GraphRect> strips;
};

TEST(GraphTexts, CaptionsTakeTheirStripsXBeforeY) {
  // Area 0,0,300,200. X caption: 4 below, 2 above; Y caption: 4 left, 2 right, upward.
  const CaptionCase cases[] = {
      {"both captions",
       "Time",
       "Amp",
       {16, 0, 299, 183},
       {{"Time", {138, 186}}, {"Amp", {4, 101}}},
       {{0, 186, 300, 200}, {0, 0, 14, 184}}},
      {"an empty X caption takes no room, the Y caption centres on the full height",
       "",
       "Amp",
       {16, 0, 299, 199},
       {{"Amp", {4, 109}}},
       {{0, 0, 14, 200}}},
      {"no captions", "", "", {0, 0, 299, 199}, {}, {}},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Chart chart;
    chart.xCaption.SetText(c.xText);
    chart.yCaption.SetText(c.yText);
    // Both captions share one constant font, so turning the Y caption has to happen on a copy.
    const auto captionFont = std::make_shared<const GraphFont>(GraphFont{"Arial", -12});
    chart.xCaption.SetFont(captionFont);
    chart.yCaption.SetFont(captionFont);
    // Trace with both captions: the X strip covers 186 to 200 and its gap leaves a height of 184.
    // "Time" is 24 wide and starts at (300 - 24) / 2 = 138. "Amp" is 18 long and reads upward from
    // 184 / 2 + 9 = 101, or from 109 on the full height of 200. Its strip of 14 and gap of 2 put
    // the plot's left edge at 16.
    chart.Paint({0, 0, 300, 200});
    EXPECT_EQ(chart.axis.GetPlotRect(), c.plot);
    ASSERT_EQ(chart.painter.texts.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      const RecordingPainter::Text& drawn = chart.painter.texts[i];
      EXPECT_EQ(drawn.text, c.texts[i].first);
      EXPECT_EQ(drawn.anchor, c.texts[i].second) << drawn.text;
      // The font is optional in the recording, so its presence is asserted before it is read.
      ASSERT_TRUE(drawn.font.has_value());
      // Only the Y caption is turned to read upward; the shared font itself stays flat.
      EXPECT_EQ(drawn.font->escapement, drawn.text == "Amp" ? 900 : 0);
    }
    EXPECT_EQ(captionFont->escapement, 0);
    // The filled strips exclude the gap towards the plot: 14 pixels are painted while the caption
    // takes 16.
    ASSERT_EQ(chart.painter.fills.size(), c.strips.size());
    for (std::size_t i = 0; i < c.strips.size(); ++i)
      EXPECT_EQ(chart.painter.fills[i].rect, c.strips[i]) << i;
  }
}

TEST(GraphTexts, TheTitleTakesTheTopStrip) {
  CZmGraphObject root;
  CZmGraphObjTitle title("Flow");
  // The background is set on the root and the text colour on the title, so the checks below cover
  // an inherited and an own colour.
  root.SetColor(kGraphColourBackground, 0x102030);
  title.SetForeColor(0x80FF80);
  root.AddChild(&title, ChildOwnership::kBorrowed);
  RecordingPainter painter;
  GraphRect area{10, 0, 310, 200};
  // Paint returns 1 when the title was drawn and 0 when its text is empty.
  EXPECT_EQ(title.Paint(painter, area), 1);
  EXPECT_EQ(area, (GraphRect{10, 20, 310, 200}));  // 4 above, 10 of text, 6 below
  ASSERT_EQ(painter.texts.size(), 1u);
  EXPECT_EQ(painter.texts[0].anchor, (GraphPoint{10 + (300 - 24) / 2, 4}));
  EXPECT_EQ(painter.texts[0].colour, 0x80FF80u);
  EXPECT_EQ(painter.texts[0].background, 0x102030u);
  ASSERT_EQ(painter.fills.size(), 1u);
  // The fill covers the 4 pixels above and the 10 of text; the 6 below are taken from the area but
  // not painted.
  EXPECT_EQ(painter.fills[0].rect, (GraphRect{10, 0, 310, 14}));

  // An empty title must leave the area as it was, so a chart without one loses no height.
  title.SetText("");
  GraphRect untouched{0, 0, 100, 100};
  EXPECT_EQ(title.Paint(painter, untouched), 0);
  EXPECT_EQ(untouched, (GraphRect{0, 0, 100, 100}));
}

}  // namespace
