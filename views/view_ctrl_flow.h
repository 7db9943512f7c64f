// CViewCtrlFlow: the instrument's history buffer as a scrolling chart, the raw and the
// filtered flow history with the newest sample at the right edge and the time before it on
// the X axis. The operator picks the vertical scale and the zoom, switches the two lines,
// sends the zero command, and saves or clears the history from the chart's context menu.
// The data object keeps and filters the history and announces it as notification 6.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/db_notify.h"
#include "toolkit/ui/display_pacer.h"
#include "toolkit/ui/graph_window.h"
#include "toolkit/ui/startup_aware.h"

class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CViewCtrlFlow : public QWidget, public IStartupAware {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1080;
  static constexpr int kIdChart = 1000;
  static constexpr int kIdScale = 2015;
  static constexpr int kIdZoom = 2016;
  static constexpr int kIdSetZero = 1131;
  static constexpr int kIdZeroOffset = 1128;
  static constexpr int kIdFiltered = 1154;
  static constexpr int kIdShowRaw = 1155;
  static constexpr int kIdFilterLength = 1111;
  static constexpr int kIdFilterSpin = 1019;

  // Context-menu commands of the chart.
  static constexpr int kCmdSaveHistory = 32867;
  static constexpr int kCmdClearHistory = 32868;

  // Index of "Custom" among the scale choices, and the zoom the view opens with ("x10").
  static constexpr int kCustomScaleIndex = 13;
  static constexpr int kInitialZoomIndex = 3;

  // The history chart: channel 0 raw, channel 1 filtered. Its +-1000 range always stands
  // for +-scale, so a change of scale needs only a redraw.
  class GraphHist : public CGraphWindow, public CDbNotify {
   public:
    GraphHist();

    // Notification 6: redraws from the history (set up again first after a scale change).
    void OnDbNotify(std::uint32_t id, std::int32_t data) override;
    // The value shown at the top of the chart.
    void SetVerticalScale(double scale);
    double VerticalScale() const { return scale_; }
    enum class Line : bool { kHidden = false, kShown = true };
    // The lines the view wants shown, kept over every set-up of the chart.
    void ShowLines(Line raw, Line filtered);
    int SamplePeriodMs() const { return periodMs_; }
    void SetSamplePeriodMs(int periodMs) { periodMs_ = periodMs; }
    // The chart value of a history value at the current scale (+-1000 at +-scale).
    std::int32_t ChartValue(float value) const;

    void OnViewChanged(int start, int end) override;
    // The time before the newest sample, once the sample period is known.
    void OnFormatXLabel(std::string& text, double value, double minimum, double maximum) override;

    // The context menu's commands: save the history to a CSV file, or clear it.
    void OnContextCommand(int command);

   protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

   private:
    void Redraw();
    void SaveHistory();

    bool setupDone_ = false;
    std::vector<std::int32_t> raw_;
    std::vector<std::int32_t> filtered_;
    // The history values raw_ and filtered_ were converted from, at shownScale_: a new
    // history has mostly the same values moved towards the front, which need no new
    // conversion.
    std::vector<float> shownRaw_;
    std::vector<float> shownFiltered_;
    std::uint64_t shownScrolled_ = 0;
    double shownScale_ = 0;
    int n_ = 0;
    double scale_ = 1;
    int periodMs_ = 0;
    bool showRaw_ = true;
    bool showFiltered_ = false;
    // New history comes with many replies a second; the chart is repainted at the
    // display's pace.
    DisplayPacer repaint_{this, [this] { update(ChartRect()); }};  // not the scroll bar
  };

  explicit CViewCtrlFlow(QWidget* parent = nullptr);

  GraphHist* Graph() const { return graph_; }

  // Notification 5 for file 4: the zero offset the data object derives from it.
  void OnCtrlFlowNotify(std::uint32_t id, std::int32_t value);
  void OnAppStartup() override;

  // What the controls do; the operator's input reaches them through the controls' signals.
  void OnSetZero();
  void OnLineSwitch(int clickedId);
  void OnFilterSpin(int length);
  void OnZoomChanged();
  void OnScaleChanged();

 private:
  void BuildLayout();
  void OnInitDialog();
  void ShowZeroOffset();
  // The scale of a choice: the custom value for "Custom", else the choice's number.
  double ScaleOfChoice(int index) const;

  CDbNotifyT<CViewCtrlFlow> notify_;
  GraphHist* graph_;  // owned by the view as its child window
  QComboBox* scale_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QPushButton* setZero_ = nullptr;
  QLineEdit* zeroOffset_ = nullptr;
  QCheckBox* filtered_ = nullptr;
  QCheckBox* showRaw_ = nullptr;
  QLineEdit* filterLength_ = nullptr;
  QSpinBox* filterSpin_ = nullptr;
};
