// The "Com Statistics" dialog: the five traffic counters, refreshed while it is open, with
// Refresh, Clear (all five to zero) and OK.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "monitor/monitor_thread.h"

class QLabel;

namespace monitor {

class ComStatisticsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 202;
  static constexpr int kFirstField = 201;  // 201 to 205, in the counters' order
  static constexpr int kRefreshButton = 206;
  static constexpr int kClearButton = 207;
  static constexpr int kRefreshIntervalMs = 200;

  ComStatisticsDlg(std::shared_ptr<MonitorThread> state, QWidget* parent);

  void Refresh();
  void Clear();
  QString FieldText(int index) const;

 private:
  std::shared_ptr<MonitorThread> state_;
  std::array<QLabel*, static_cast<std::size_t>(Counter::kCount)> fields_{};
};

}  // namespace monitor
