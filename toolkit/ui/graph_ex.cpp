/*
 * Builds a chart as a tree of graph nodes and draws it to widgets, other paint devices or picture
 * files. XGraphEx holds the fixed nodes and passes the label hooks back to CZmGraphEx, while the
 * channel series are created by MakeChannel when first needed. Paint and SavePicture each set up a
 * QtGraphPainter and go through Render, so the screen and the saved file show the same tree. Paint
 * also keeps buffer_ and texts_ from one call to the next.
 */
#include "toolkit/ui/graph_ex.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QSaveFile>
#include <QScreen>
#include <QSvgGenerator>
#include <cmath>
#include <memory>

#include "toolkit/ui/qt_graph_painter.h"

namespace {

constexpr const char* kChartFace = "Arial";
constexpr int kTitleTenths = 120;
constexpr int kAxisTenths = 80;
constexpr int kCaptionTenths = 90;

std::shared_ptr<const GraphFont> MakeChartFont(int tenthsOfPoint) {
  auto font = std::make_shared<GraphFont>();
  font->face = kChartFace;
  font->height = GraphFontHeight(tenthsOfPoint);
  return font;
}

GraphRect ToGraphRect(const QRect& r) {
  // QRect::right() is the last pixel inside, so the far edges are computed from the size: a
  // rectangle at 10, 0 of 100 by 50 becomes 10, 0, 110, 50.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool ValidChannel(int channel) { return channel >= 0 && channel < CZmGraphEx::kChannelCount; }

}  // namespace

int GraphFontHeight(int tenthsOfPoint) {
  // Stays at 96 when there is no GUI application or no screen, so a chart can be built without
  // either.
  double dpi = 96;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      dpi = screen->logicalDotsPerInchY();
  // A point is 1/72 inch, hence 720 for tenths: at 96 dpi, 80 tenths give 10.67, rounded to 11 and
  // returned as -11.
  return -static_cast<int>(std::lround(tenthsOfPoint * dpi / 720.0));
}

// The chart tree: the root with its member nodes, and the way back to the facade for the
// label hooks.
class CZmGraphEx::XGraphEx : public CZmGraph {
 public:
  // Just stores the reference: the owner is still under construction when its initializer list
  // creates this object.
  explicit XGraphEx(CZmGraphEx& owner) : owner_(owner) {}
  ~XGraphEx() override = default;

  void FormatXLabel(std::string& text, double value, double minimum, double maximum) override {
    owner_.OnFormatXLabel(text, value, minimum, maximum);
  }
  void FormatYLabel(std::string& text, double value, double minimum, double maximum) override {
    owner_.OnFormatYLabel(text, value, minimum, maximum);
  }

  // These nodes are members, so they live exactly as long as the tree object; they are linked
  // together in the CZmGraphEx constructor.
  CZmGraphObjTitle title;
  CZmGraphObjAxis axis;
  CZmGraphObjAxisLabelX0 xCaption;
  CZmGraphObjAxisLabelY0 yCaption;
  CZmGraphObjDataGroup group;
  std::array<CZmGraphObjData*, kChannelCount> channels{};  // owned by the group

 private:
  CZmGraphEx& owner_;
};

CZmGraphEx::CZmGraphEx(const char* chartName)
    : chartName_(chartName ? chartName : ""), graph_(std::make_unique<XGraphEx>(*this)) {
  namespace cc = chart_colour;
  // The lookup needs chartName_, which is declared before graph_ and is therefore ready here.
  const ChartColourTable& t = GetChartColourTable();
  XGraphEx& g = *graph_;
  g.SetBuffered(true);

  g.SetColor(kGraphColourForeground, t[cc::kText]);
  g.SetColor(kGraphColourBackground, t[cc::kBackground]);
  g.SetColor(kGraphColourFrame, t[cc::kAxisText]);
  g.SetColor(kGraphColourGrid, t[cc::kGrid]);

  g.AddChild(&g.title, false);
  g.title.SetFont(MakeChartFont(kTitleTenths));
  g.title.SetColor(kGraphColourBackground, t[cc::kBackground]);
  g.title.SetColor(kGraphColourForeground, t[cc::kTitleText]);

  g.AddChild(&g.axis, false);
  g.axis.SetFont(MakeChartFont(kAxisTenths));
  g.axis.SetDivisions(10, 10);
  g.axis.SetColor(kGraphColourBackground, t[cc::kBackground]);
  g.axis.SetColor(kGraphColourForeground, t[cc::kAxisText]);

  const std::shared_ptr<const GraphFont> captionFont = MakeChartFont(kCaptionTenths);
  g.axis.AddChild(&g.xCaption, false);
  g.xCaption.SetFont(captionFont);
  // Both captions stay hidden until SetAxisLabels gives them a text.
  g.xCaption.Show(false);
  g.axis.AddChild(&g.yCaption, false);
  g.yCaption.SetFont(captionFont);
  g.yCaption.Show(false);

  g.AddChild(&g.group, false);
}

// Defined here because the unique_ptr can delete XGraphEx only where that class is complete.
CZmGraphEx::~CZmGraphEx() = default;

void CZmGraphEx::OnFormatXLabel(std::string&, double, double, double) {}

void CZmGraphEx::OnFormatYLabel(std::string&, double, double, double) {}

void CZmGraphEx::Render(IGraphPainter& painter, const GraphRect& rect) {
  graph_->Render(painter, rect);
}

void CZmGraphEx::Paint(QPainter& painter, const QRect& rect) {
  if (rect.isEmpty()) return;
  // A widget's painter already draws into the window's back buffer: a picture of our own
  // in between would only be copied once more.
  const bool widget = painter.device() && painter.device()->devType() == QInternal::Widget;
  if (!graph_->IsBuffered() || widget) {
    painter.save();
    // Intersecting keeps a clip the caller has already set, such as the exposed part of a widget.
    painter.setClipRect(rect, Qt::IntersectClip);
    {
      // The inner block ends the surface's life before restore() puts the painter's state back.
      QtGraphPainter surface(painter, &texts_);
      Render(surface, ToGraphRect(rect));
    }
    painter.restore();
    return;
  }
  // On a device with ratio 1.5 a chart of 400 by 300 gets a picture of 600 by 450 pixels. Setting
  // the ratio on the picture lets the drawing go on in the 400 by 300 coordinates and makes
  // drawImage copy it back at that size.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = rect.size() * ratio;
  // The picture is reallocated just when its size changes, and nothing clears it, so Render has to
  // cover the whole rectangle. After a failed allocation the sizes differ again, and the next
  // paint makes a new attempt.
  if (buffer_.size() != pixels) buffer_ = QImage(pixels, QImage::Format_RGB32);
  if (buffer_.isNull()) return;  // no memory for the picture: leave the area as it is
  buffer_.setDevicePixelRatio(ratio);
  {
    // The block closes this painter before buffer_ is drawn below. The picture has its own origin,
    // so the chart is rendered at 0, 0 and not at the position of rect.
    QPainter offscreen(&buffer_);
    QtGraphPainter surface(offscreen, &texts_);
    Render(surface, {0, 0, rect.width(), rect.height()});
  }
  painter.drawImage(rect.topLeft(), buffer_);
}

bool CZmGraphEx::SavePicture(const std::string& path, int width, int height) {
  if (path.empty() || width < 1 || height < 1) return false;
  const QString qpath = QString::fromStdString(path);
  // QSaveFile collects the output apart from the target and puts it in place on commit(), so a
  // failed save leaves an existing picture untouched.
  QSaveFile file(qpath);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const GraphRect rect{0, 0, width, height};
  bool drawn = false;
  if (qpath.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setTitle(QString::fromStdString(chartName_));
    QPainter painter;
    if (painter.begin(&svg)) {
      QtGraphPainter surface(painter);
      Render(surface, rect);
      // Ended by hand because the result counts: the SVG must be finished before the file is
      // committed.
      drawn = painter.end();
    }
  } else {
    QImage image(width, height, QImage::Format_RGB32);
    if (!image.isNull()) {
      QPainter painter(&image);
      QtGraphPainter surface(painter);
      Render(surface, rect);
      painter.end();
      drawn = image.save(&file, "PNG");
    }
  }
  if (!drawn) {
    file.cancelWriting();
    return false;
  }
  // This also reports write errors that occurred during the drawing, since commit() fails after
  // one.
  return file.commit();
}

void CZmGraphEx::SetTitle(const char* text) { graph_->title.SetText(text ? text : ""); }

void CZmGraphEx::SetDivisions(int x, int y) { graph_->axis.SetDivisions(x, y); }

void CZmGraphEx::SetXScale(const char* format, double minimum, double maximum, bool showLabels) {
  graph_->axis.SetXScale(format ? format : "", minimum, maximum,
                         showLabels ? kGraphScaleLabels : 0);
}

void CZmGraphEx::SetYScale(const char* format, double minimum, double maximum, bool showLabels) {
  graph_->axis.SetYScale(format ? format : "", minimum, maximum,
                         showLabels ? kGraphScaleLabels : 0);
}

void CZmGraphEx::SetAxisLabels(const char* xText, const char* yText) {
  // The text is set before the visibility: an empty string both clears the caption and hides it,
  // while null just hides it.
  if (xText) graph_->xCaption.SetText(xText);
  if (yText) graph_->yCaption.SetText(yText);
  graph_->xCaption.Show(xText && *xText);
  graph_->yCaption.Show(yText && *yText);
}

void CZmGraphEx::SetRange(int xMinimum, int xMaximum, int yMinimum, int yMaximum) {
  graph_->group.SetRange({static_cast<double>(xMinimum), static_cast<double>(xMaximum),
                          static_cast<double>(yMinimum), static_cast<double>(yMaximum)});
}

CZmGraphObjData* CZmGraphEx::MakeChannel(int channel) {
  if (!ValidChannel(channel)) return nullptr;
  // A reference into the array, so the assignment at the end records the new series for later
  // calls.
  CZmGraphObjData*& slot = graph_->channels[static_cast<std::size_t>(channel)];
  if (slot) return slot;
  auto series = std::make_unique<CZmGraphObjData>();
  // The plain pointer is taken now because moving the unique_ptr into the group empties it.
  CZmGraphObjData* raw = series.get();
  raw->SetForeColor(
      GetChartColourTable()[chart_colour::Channel(static_cast<std::size_t>(channel))]);
  // On refusal the slot stays null, so the channel still reads as never created and a later call
  // tries again.
  if (graph_->group.AddChild(std::move(series)) < 0) return nullptr;
  slot = raw;
  return slot;
}

void CZmGraphEx::SetChannelData(int channel, const std::int32_t* values, std::size_t count) {
  if (CZmGraphObjData* series = MakeChannel(channel)) series->SetValues(values, count, 0);
}

void CZmGraphEx::SetChannelData(int channel, const std::int16_t* values, std::size_t count) {
  if (CZmGraphObjData* series = MakeChannel(channel)) series->SetValues(values, count, 0);
}

// Hiding or colouring a channel creates it as well, so either can be done before its data arrives
// and is not lost.
void CZmGraphEx::ShowChannel(int channel, bool show) {
  if (CZmGraphObjData* series = MakeChannel(channel)) series->Show(show);
}

void CZmGraphEx::SetChannelColor(int channel, COLORREF colour) {
  if (CZmGraphObjData* series = MakeChannel(channel)) series->SetForeColor(colour);
}

COLORREF CZmGraphEx::GetChannelColor(int channel) {
  // Uses Channel and not MakeChannel, so asking for a colour creates nothing.
  CZmGraphObjData* series = Channel(channel);
  return series ? series->GetForeColor() : kGraphNoColour;
}

COLORREF CZmGraphEx::GetBackgroundColor() { return graph_->GetColor(kGraphColourBackground); }

const ChartColourTable& CZmGraphEx::GetChartColourTable() const {
  return GetChartColours(chartName_);
}

CZmGraph& CZmGraphEx::Root() { return *graph_; }
CZmGraphObjTitle& CZmGraphEx::Title() { return graph_->title; }
CZmGraphObjAxis& CZmGraphEx::Axis() { return graph_->axis; }
CZmGraphObjAxisLabelX0& CZmGraphEx::XCaption() { return graph_->xCaption; }
CZmGraphObjAxisLabelY0& CZmGraphEx::YCaption() { return graph_->yCaption; }
CZmGraphObjDataGroup& CZmGraphEx::DataGroup() { return graph_->group; }

CZmGraphObjData* CZmGraphEx::Channel(int channel) {
  // The range check comes before the cast, which would turn -1 into a huge index.
  return ValidChannel(channel) ? graph_->channels[static_cast<std::size_t>(channel)] : nullptr;
}
