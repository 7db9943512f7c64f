// The two tabs of the main view that show the A/D waveform chart: CViewA2dData (the A/D
// run-data strip above the chart) and CViewBothData (the control-flow view above the
// chart, the two sharing the height). They only place and resize their children.
#pragma once

#include <QWidget>

class CGraphA2dData;
class CSubViewRunData;
class CViewCtrlFlow;

class CViewA2dData : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIdd = 2348;
  static constexpr int kIdStrip = 1109;
  static constexpr int kIdChart = 1000;
  static constexpr int kStripTemplate = 1014;

  explicit CViewA2dData(QWidget* parent = nullptr);

  CSubViewRunData* Strip() const { return strip_; }
  CGraphA2dData* Graph() const { return graph_; }

 private:
  CSubViewRunData* strip_;  // null when its placeholder is missing
  CGraphA2dData* graph_;
};

class CViewBothData : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1081;
  static constexpr int kIdCtrlFlow = 2334;
  static constexpr int kIdChart = 2335;

  explicit CViewBothData(QWidget* parent = nullptr);

  CViewCtrlFlow* CtrlFlow() const { return ctrlFlow_; }
  CGraphA2dData* Graph() const { return graph_; }

 private:
  CViewCtrlFlow* ctrlFlow_;
  CGraphA2dData* graph_;
};
