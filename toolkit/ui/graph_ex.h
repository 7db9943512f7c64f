// CZmGraphEx: a complete chart (title, axis with captions and tick labels, a data group
// of up to eight integer channels) behind a small set of operations. Views use this, never
// the graph nodes themselves. The chart's name chooses its colours from the active colour
// scheme.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/colour_scheme.h"
#include "toolkit/graph_axis.h"
#include "toolkit/graph_data_group.h"
#include "toolkit/graph_root.h"
#include "toolkit/graph_series.h"
#include "toolkit/graph_texts.h"
#include "toolkit/ui/qt_graph_painter.h"

class CZmGraphEx {
 public:
  static constexpr int kChannelCount = 8;

  explicit CZmGraphEx(const char* chartName);
  virtual ~CZmGraphEx();
  CZmGraphEx(const CZmGraphEx&) = delete;
  CZmGraphEx& operator=(const CZmGraphEx&) = delete;

  // Called for every tick label after it was formatted; may replace the text (an empty
  // text ends that axis's labels). The defaults leave it.
  virtual void OnFormatXLabel(std::string& text, double value, double minimum, double maximum);
  virtual void OnFormatYLabel(std::string& text, double value, double minimum, double maximum);

  // Paints the chart into the rectangle; with the buffered flag through an off-screen
  // image copied in one go.
  void Paint(QPainter& painter, const QRect& rect);
  // Paints straight onto any surface (an SVG generator, a test recorder).
  void Render(IGraphPainter& painter, const GraphRect& rect);
  // Writes the chart at the given size as a picture: SVG when the path ends in ".svg"
  // (any case), PNG otherwise. The file is replaced only when the whole picture was
  // written. False on failure (folder missing, not writable, size below 1).
  bool SavePicture(const std::string& path, int width, int height);

  // Null or empty: no title and no title strip.
  void SetTitle(const char* text);
  void SetDivisions(int x, int y);
  // The axis scales; a null format is an empty one, which shows no labels.
  void SetXScale(const char* format, double minimum, double maximum, bool showLabels);
  void SetYScale(const char* format, double minimum, double maximum, bool showLabels);
  // A non-null text replaces that caption's text; each caption is shown exactly when its
  // argument is non-null and non-empty (null hides it and keeps its old text).
  void SetAxisLabels(const char* xText, const char* yText);
  void SetRange(int xMinimum, int xMaximum, int yMinimum, int yMaximum);

  // Channels 0 to 7, created on first use in the scheme's colour; other numbers are
  // ignored (and read as never created).
  void SetChannelData(int channel, const std::int32_t* values, std::size_t count);
  void SetChannelData(int channel, const std::int16_t* values, std::size_t count);
  void ShowChannel(int channel, bool show);
  void SetChannelColor(int channel, COLORREF colour);
  // kGraphNoColour for a channel never created.
  COLORREF GetChannelColor(int channel);
  COLORREF GetBackgroundColor();

  const std::string& GetChartName() const { return chartName_; }
  // The chart's colour record in the active scheme (word 1 text ... words 6-13 channels).
  const ChartColourTable& GetChartColourTable() const;

  // The nodes, for what the operations above do not cover (overlays, tests).
  CZmGraph& Root();
  CZmGraphObjTitle& Title();
  CZmGraphObjAxis& Axis();
  CZmGraphObjAxisLabelX0& XCaption();
  CZmGraphObjAxisLabelY0& YCaption();
  CZmGraphObjDataGroup& DataGroup();
  // Null until the channel was first used.
  CZmGraphObjData* Channel(int channel);

 private:
  class XGraphEx;

  CZmGraphObjData* MakeChannel(int channel);

  std::string chartName_;
  std::unique_ptr<XGraphEx> graph_;
  QImage buffer_;  // the off-screen picture of the buffered paint, kept between paints
  QtGraphTextCache texts_;
};

// Pixel height of a font of the given size in tenths of a point on the screen (negative:
// a character height, as the chart's fonts are made).
int GraphFontHeight(int tenthsOfPoint);
