// CGraphA2dData: the chart of the last A/D capture, the upstream and the downstream
// received waveform and, on request, their cross-correlation, with the X axis in
// microseconds. All waveform charts share one A/D request (A2dScanner), which runs while
// one of them is on screen; each redraws on notification 7 from the data object's record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "toolkit/a2d_correlation.h"
#include "toolkit/correlation_estimator.h"
#include "toolkit/db_notify.h"
#include "toolkit/ui/graph_window.h"
#include "toolkit/ui/startup_aware.h"
#include "views/a2d_scanner.h"

struct A2dRecord;
class QContextMenuEvent;

// The delay between the two directions of the last live capture, by the lobe's centroid and
// by its balance (units of 1000 / (12.5 x 4) per lag); empty without an estimate.
struct A2dDelayEstimate {
  std::optional<double> centroid;
  std::optional<double> balance;
};

class CGraphA2dData : public CGraphWindow, public CDbNotify, public IStartupAware {
  Q_OBJECT

 public:
  using ScannerObj = A2dScanner;

  // Context-menu commands.
  static constexpr int kCmdShowCorrelation = 32786;
  static constexpr int kCmdShowCoarse = 32838;
  static constexpr int kCmdUpData = 32842;
  static constexpr int kCmdDnData = 32843;
  static constexpr int kCmdDisplay12Bit = 32858;
  static constexpr int kCmdSaveCsv = 32906;

  // Whether the chart shows its title (not as the A/D FFT panel's lower chart).
  enum class Title : bool { kNone = false, kShown = true };
  explicit CGraphA2dData(Title title = Title::kShown, QWidget* parent = nullptr);
  ~CGraphA2dData() override;

  // False: shows records handed to OnExternalRecord on a fixed -2000 ... 2000 by 0 ... 100
  // frame. True: back to the live record, set up again on the next one.
  void SetExternalData(bool live);
  bool IsExternalData() const { return external_; }

  // Notification 7 while live: shows the data object's record (only while on screen).
  void OnDbNotify(std::uint32_t id, std::int32_t data) override;
  // Notification 7 while external: shows this record.
  void OnExternalRecord(const A2dRecord& record);
  void OnViewChanged(int start, int end) override;
  // Subscribes to the shared A/D request.
  void OnAppStartup() override;

  // What a context-menu command does; a zoom command is its factor's menu id.
  void OnContextCommand(int command);

  bool ShowsCorrelation() const { return showCorrelation_; }
  double XStart() const { return xStart_; }
  double XSpan() const { return xSpan_; }
  int SampleCount() const { return count_; }
  const A2dCorrelation& Correlation() const { return correlation_; }
  const A2dDelayEstimate& DelayEstimate() const { return delayEstimate_; }
  // The shared request; null before the chart subscribed or after it was destroyed.
  const std::shared_ptr<ScannerObj>& Scanner() const { return scanner_; }

  // Zoom factors of the context menu and their command ids.
  static int ZoomOfCommand(int command);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowLiveRecord();
  void ShowRecordChannels(const A2dRecord& record);
  void UpdateCorrelation(const A2dRecord& live);
  void UpdateDelayEstimate(const A2dRecord& live);
  void ApplyChannelSwitches();
  void SaveCsv();
  void SetOnScreen(bool onScreen);

  bool setupDone_ = false;
  bool external_ = false;
  double xStart_ = 0;
  double xSpan_ = 0;
  int count_ = 0;
  int viewStart_ = 0;
  int viewEnd_ = -1;
  A2dCorrelation correlation_;
  // Oversampling 4 over lags -40 .. 40, upstream against downstream.
  CorrelationEstimator estimator_{4, -40, 40};
  A2dDelayEstimate delayEstimate_;
  std::shared_ptr<ScannerObj> scanner_;
  bool showCorrelation_ = false;
  bool subscribed_ = false;
  bool onScreen_ = false;
};
