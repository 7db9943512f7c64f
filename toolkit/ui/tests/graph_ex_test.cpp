// The chart facade: how a chart is assembled from the colour scheme, captions and
// channels, the label hooks, and real drawing on the offscreen platform: the series pixels
// lie where the data-to-device rule puts them, in the scheme's colours; pictures are
// written as PNG and SVG.
#include "toolkit/ui/graph_ex.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/tests/support/test_artifacts.h"
#include "support/graph_test_application.h"
#include "toolkit/tests/support/recording_painter.h"

namespace {

namespace cc = chart_colour;

// Builds CZmGraphEx charts and checks them in three ways: by their properties after construction
// and setters, by the texts and layout that result from rendering into a RecordingPainter, and by
// the pixels of an image or a written picture. Expected colours are read from GetChartColours for
// the same chart name, so the checks follow the scheme instead of fixing numbers. The scheme is
// shared by the whole process, so tests that vary it set it before building a chart, and the
// fixture puts it back to Normal around each test.
class GraphExTest : public testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before a chart is built, because font heights depend on the
    // screen's dpi.
    EnsureGraphTestApplication();
    SetColourScheme(ColourScheme::Normal);
  }
  void TearDown() override { SetColourScheme(ColourScheme::Normal); }
};

// A COLORREF holds red in its lowest byte and a QRgb holds blue there, so the parts are moved one
// by one: 0x0000FF, pure red, becomes 0xFFFF0000. qRgb also sets the alpha to 255, as pixels read
// from an RGB32 image have it.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST_F(GraphExTest, AChartTakesItsColoursAndFontsFromTheSchemeAndTheScreen) {
  for (ColourScheme scheme : {ColourScheme::Normal, ColourScheme::White, ColourScheme::Blue}) {
    for (const char* name : {"Graph_A2dFft", "Graph_HistData", "Graph_PidData"}) {
      SCOPED_TRACE(std::string(name) + " scheme " + std::to_string(static_cast<int>(scheme)));
      SetColourScheme(scheme);
      CZmGraphEx chart(name);
      // Fetched after the scheme is set, so that the table belongs to the scheme under test.
      const ChartColourTable& t = GetChartColours(name);
      EXPECT_EQ(chart.GetBackgroundColor(), t[cc::kBackground]);
      EXPECT_EQ(chart.Root().GetColor(kGraphColourForeground), t[cc::kText]);
      EXPECT_EQ(chart.Root().GetColor(kGraphColourFrame), t[cc::kAxisText]);
      EXPECT_EQ(chart.Root().GetColor(kGraphColourGrid), t[cc::kGrid]);
      EXPECT_EQ(chart.Title().GetForeColor(), t[cc::kTitleText]);
      EXPECT_EQ(chart.Axis().GetForeColor(), t[cc::kAxisText]);
      EXPECT_EQ(chart.XCaption().GetColor(kGraphColourBackground), t[cc::kBackground]);
      EXPECT_EQ(chart.GetChannelColor(3), kGraphNoColour);  // never used
      // The first use of a channel gives it the scheme's colour, even when that use hides it.
      chart.ShowChannel(3, false);
      EXPECT_EQ(chart.GetChannelColor(3), t[cc::Channel(3)]);
      EXPECT_FALSE(chart.Channel(3)->IsVisible());
    }
  }
  CZmGraphEx chart("Graph_A2dData");
  EXPECT_EQ(chart.Title().GetFont()->face, "Arial");
  EXPECT_EQ(chart.Title().GetFont()->height, GraphFontHeight(120));
  EXPECT_EQ(chart.Axis().GetFont()->height, GraphFontHeight(80));
  // This compares what GetFont returns, not the faces and heights: both captions must share one
  // font object.
  EXPECT_EQ(chart.XCaption().GetFont(), chart.YCaption().GetFont());  // one caption font
  EXPECT_EQ(chart.XCaption().GetFont()->height, GraphFontHeight(90));
  // Heights are given in tenths of a point: 120 is 12 points, and 12 x 96 / 72 = 16 pixels. As in
  // a Win32 LOGFONT, the minus sign asks for the character height instead of the cell height.
  EXPECT_EQ(GraphFontHeight(120), -16);  // 12 points on the offscreen screen's 96 dpi
  EXPECT_FALSE(chart.XCaption().IsVisible());
  EXPECT_FALSE(chart.YCaption().IsVisible());
  EXPECT_EQ(chart.Axis().GetXDivisions(), 10);
  EXPECT_EQ(chart.Axis().GetYDivisions(), 10);
}

TEST_F(GraphExTest, ChannelsOutsideZeroToSevenAreIgnored) {
  CZmGraphEx chart("Graph_A2dData");
  const std::int32_t values[] = {1, 2, 3};
  // The two neighbours of the valid range and one far value. A setter that let one through would
  // show up as a colour or as a channel object.
  for (int channel : {-1, 8, 1000}) {
    chart.SetChannelData(channel, values, 3);
    chart.ShowChannel(channel, true);
    chart.SetChannelColor(channel, 0x123456);
    EXPECT_EQ(chart.GetChannelColor(channel), kGraphNoColour) << channel;
    EXPECT_EQ(chart.Channel(channel), nullptr);
  }
  // 7 is the last valid channel, and setting a colour is enough to bring it into use.
  chart.SetChannelColor(7, 0x123456);
  EXPECT_EQ(chart.GetChannelColor(7), 0x123456u);
}

TEST_F(GraphExTest, AxisCaptionsShowExactlyWhenGivenAText) {
  CZmGraphEx chart("Graph_A2dData");
  // An empty text and a null pointer both hide a caption; the end of the test shows that null
  // keeps the text given before.
  chart.SetAxisLabels("", "Volts");
  EXPECT_FALSE(chart.XCaption().IsVisible());
  EXPECT_TRUE(chart.YCaption().IsVisible());
  chart.SetAxisLabels("us", nullptr);
  EXPECT_TRUE(chart.XCaption().IsVisible());
  EXPECT_FALSE(chart.YCaption().IsVisible());
  chart.SetAxisLabels(nullptr, nullptr);
  EXPECT_FALSE(chart.XCaption().IsVisible());
  EXPECT_FALSE(chart.YCaption().IsVisible());
  EXPECT_EQ(chart.XCaption().GetText(), "us");  // hidden, not forgotten
  EXPECT_EQ(chart.YCaption().GetText(), "Volts");
}

// A chart window that writes its X labels as times, the way the history view does.
class TimeLabelChart : public CZmGraphEx {
 public:
  TimeLabelChart() : CZmGraphEx("Graph_HistData") {}
  // The text arrives already formatted and is changed in place. The added "t" proves that the
  // rewritten text is the one drawn, and the recorded numbers show which label and which scale the
  // call was for.
  void OnFormatXLabel(std::string& text, double value, double minimum, double maximum) override {
    seen.push_back({value, minimum, maximum});
    text = "t" + text;
  }
  struct Call {
    double value, minimum, maximum;
  };
  std::vector<Call> seen;
};

TEST_F(GraphExTest, LabelHooksSeeEveryLabelAndMayRewriteIt) {
  TimeLabelChart chart;
  chart.SetDivisions(4, 2);
  chart.SetXScale("%.0f", -400, 0, CZmGraphEx::ScaleLabels::kShown);
  chart.SetYScale(nullptr, 0, 10, CZmGraphEx::ScaleLabels::kShown);  // no format: no Y labels
  RecordingPainter painter;
  chart.Render(painter, {0, 0, 400, 300});
  // Four divisions over -400 ... 0 put a label at every 100, both ends included, which makes five.
  const std::vector<std::string> expected = {"t-400", "t-300", "t-200", "t-100", "t0"};
  EXPECT_EQ(painter.TextStrings(), expected);
  // At least five, not exactly five: how often a chart formats the same label is left open, but
  // the last call must be for the right end.
  ASSERT_GE(chart.seen.size(), 5u);
  EXPECT_EQ(chart.seen.back().value, 0);
  EXPECT_EQ(chart.seen.back().minimum, -400);
  EXPECT_EQ(chart.seen.back().maximum, 0);
}

TEST_F(GraphExTest, TitleStripComesAndGoesWithItsText) {
  CZmGraphEx chart("Graph_A2dData");
  RecordingPainter painter;
  chart.Render(painter, {0, 0, 400, 300});
  // Kept as the base for both later checks. The plot rectangle is read after a new Render each
  // time, as that is what lays the chart out again.
  const int topWithout = chart.Axis().GetPlotRect().top;
  chart.SetTitle("A/D Data");
  chart.Render(painter, {0, 0, 400, 300});
  // The strip takes one text line plus 10 pixels of spacing, and gives the whole height back when
  // the title is null.
  EXPECT_EQ(chart.Axis().GetPlotRect().top, topWithout + 4 + RecordingPainter::kLineHeight + 6);
  chart.SetTitle(nullptr);
  chart.Render(painter, {0, 0, 400, 300});
  EXPECT_EQ(chart.Axis().GetPlotRect().top, topWithout);
}

// One way of drawing the same chart: buffered selects the chart's own picture or direct drawing,
// and origin is where its rectangle starts on the image.
struct RenderCase {
  const char* name;
  bool buffered;
  QPoint origin;
};

TEST_F(GraphExTest, SeriesPixelsLieWhereTheMappingPutsThemInTheSchemeColours) {
  const RenderCase cases[] = {{"buffered at the origin", true, {0, 0}},
                              {"buffered, moved", true, {30, 20}},
                              {"straight onto the target, moved", false, {30, 20}}};
  constexpr int kCount = 300;
  std::vector<std::int32_t> upper(kCount), lower(kCount);
  for (int i = 0; i < kCount; ++i) {
    // Between 500 and 900, while the lower series ends at 399, so the curves cannot cross and hide
    // each other's samples.
    upper[i] = 700 + static_cast<int>(200 * std::sin(i / 20.0));
    lower[i] = 100 + i;  // 100 ... 399, always below the upper series
  }
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    CZmGraphEx chart("Graph_A2dData");
    chart.Root().SetBuffered(c.buffered);
    chart.SetTitle("Mapping");
    chart.SetXScale("%.0f", 0, kCount, CZmGraphEx::ScaleLabels::kShown);
    chart.SetYScale("%.0f", 0, 1000, CZmGraphEx::ScaleLabels::kShown);
    // The scales above give the labels their values; this range decides where a sample lands. Both
    // use the same limits, so labels and curves agree.
    chart.SetRange(0, kCount, 0, 1000);
    chart.SetChannelData(0, upper.data(), upper.size());
    chart.SetChannelData(1, lower.data(), lower.size());

    QImage image(500, 400, QImage::Format_RGB32);
    // A colour to recognise untouched pixels by, for the check just outside the chart.
    image.fill(Qt::magenta);
    {
      // The inner scope ends the painter before the image's pixels are read.
      QPainter painter(&image);
      chart.Paint(painter, QRect(c.origin, QSize(400, 300)));
    }
    // The buffered chart is laid out in its own picture, then copied to the origin.
    const GraphRect plot = chart.Axis().GetPlotRect();
    // A buffered chart's plot rectangle counts from the corner of its own picture, a directly
    // drawn one from the corner of the image. With the origin at 30, 20, a buffered point at 100,
    // 50 is found at 130, 70.
    const QPoint shift = c.buffered ? c.origin : QPoint(0, 0);
    // More than 300 pixels for 300 units leave at least one column to each sample, so neighbours
    // do not overwrite each other.
    ASSERT_GT(plot.Width(), 300);
    const ChartColourTable& t = GetChartColours("Graph_A2dData");
    for (int channel : {0, 1}) {
      const std::vector<std::int32_t>& values = channel == 0 ? upper : lower;
      for (int i = 0; i < kCount; ++i) {
        const GraphPoint p = chart.DataGroup().DataToDevice(plot, i, values[i]);
        // An assertion, so that a shifted curve is reported once and not for each of its samples.
        ASSERT_EQ(image.pixel(shift.x() + p.x, shift.y() + p.y), Rgb(t[cc::Channel(channel)]))
            << "channel " << channel << " sample " << i;
      }
    }
    // The background covers the chart's rectangle and nothing beyond it.
    EXPECT_EQ(image.pixel(c.origin), Rgb(t[cc::kBackground]));
    // The rectangle is 400 x 300, so 399, 299 is its last pixel and 400, 300 lies diagonally
    // outside, still in the fill colour.
    EXPECT_EQ(image.pixel(c.origin + QPoint(399, 299)), Rgb(t[cc::kBackground]));
    EXPECT_EQ(image.pixel(c.origin + QPoint(400, 300)), qRgb(255, 0, 255));
  }
}

TEST_F(GraphExTest, WritesAPngAndAnSvgOfAFullChart) {
  CZmGraphEx chart("Graph_A2dData");
  chart.SetTitle("Flow Rate");
  chart.SetDivisions(10, 8);
  chart.SetXScale("%.0f", 0, 1000, CZmGraphEx::ScaleLabels::kShown);
  chart.SetYScale("%.1f", -2, 2, CZmGraphEx::ScaleLabels::kShown);
  chart.SetAxisLabels("Samples", "Volts");
  // The data are in thousandths of the labelled unit: a sample of 1500 is drawn where the Y labels
  // read 1.5.
  chart.SetRange(0, 1000, -2000, 2000);
  std::vector<std::int16_t> up(1000), down(1000);
  for (int i = 0; i < 1000; ++i) {
    // A bell curve around sample 450: 1 at its centre and exp(-1), about 0.37, at samples 300 and
    // 600. It only shrinks the amplitudes of 1500 and 1200, so the curves stay inside the range of
    // +-2000.
    const double envelope = std::exp(-std::pow((i - 450) / 150.0, 2));
    up[i] = static_cast<std::int16_t>(1500 * envelope * std::sin(i / 9.0));
    down[i] = static_cast<std::int16_t>(1200 * envelope * std::sin(i / 9.0 + 1.2));
  }
  chart.SetChannelData(0, up.data(), up.size());
  chart.SetChannelData(1, down.data(), down.size());

  const std::filesystem::path png = TestArtifactPath("graph_chart.png");
  ASSERT_TRUE(chart.SavePicture(png.string(), 800, 400));
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png.string()), "PNG"));
  EXPECT_EQ(image.size(), QSize(800, 400));
  const ChartColourTable& t = GetChartColours("Graph_A2dData");
  int up_pixels = 0, down_pixels = 0, title_pixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The alpha byte is masked off on both sides, so that only the colour counts, whatever
      // format the PNG was loaded in.
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      up_pixels += p == (Rgb(t[cc::Channel(0)]) & 0xFFFFFF);
      down_pixels += p == (Rgb(t[cc::Channel(1)]) & 0xFFFFFF);
      // Counted in the top 30 rows, where the title is, because other parts of the chart may use
      // the same colour.
      title_pixels += y < 30 && p == (Rgb(t[cc::kTitleText]) & 0xFFFFFF);
    }
  // Lower bounds instead of exact counts, which would depend on fonts and on where the curves
  // cover each other.
  EXPECT_GT(up_pixels, 500);
  EXPECT_GT(down_pixels, 500);
  EXPECT_GT(title_pixels, 20);

  // The capital extension shows that the format is chosen from the file name without regard to
  // case.
  const std::filesystem::path svg = TestArtifactPath("graph_chart.SVG");
  ASSERT_TRUE(chart.SavePicture(svg.string(), 800, 400));
  QFile file(QString::fromStdString(svg.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // Title and curves must be there as text and lines, not as an embedded bitmap.
  EXPECT_TRUE(text.contains("<svg"));
  EXPECT_TRUE(text.contains("Flow Rate"));
  EXPECT_TRUE(text.contains("polyline"));
}

TEST_F(GraphExTest, AFailedPictureLeavesNoFileBehind) {
  CZmGraphEx chart("Graph_A2dData");
  const std::filesystem::path kept = TestArtifactPath("graph_kept.png");
  // A good picture comes first, so that the failing save to the same path has something it could
  // damage.
  ASSERT_TRUE(chart.SavePicture(kept.string(), 10, 10));
  const auto size = std::filesystem::file_size(kept);
  // A width of 0 must be refused before the existing file is opened for writing; the unchanged
  // size shows it.
  EXPECT_FALSE(chart.SavePicture(kept.string(), 0, 10));
  EXPECT_EQ(std::filesystem::file_size(kept), size);
  // A missing folder makes the save fail and is not created along the way.
  EXPECT_FALSE(chart.SavePicture((TestArtifactPath("missing") / "chart.png").string(), 10, 10));
  EXPECT_FALSE(std::filesystem::exists(TestArtifactPath("missing")));
  EXPECT_FALSE(chart.SavePicture("", 10, 10));
}

}  // namespace
