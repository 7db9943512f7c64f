// CDlgCommStatusBar: the small pane at the end of the main status bar that shows the state
// of the instrument link as a coloured word: "OK" on green, "ERROR" on yellow or red,
// "OFFLINE" on red. It follows the outcome of every exchange (notification 1); a double
// click opens the communication page of the target diagnostics.
#pragma once

#include <QWidget>
#include <cstdint>

#include "toolkit/colour_scheme.h"
#include "toolkit/db_notify.h"

class QLabel;
class StatusPaneLabel;

class CDlgCommStatusBar : public QWidget, public CDbNotify {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1011;
  static constexpr int kStatusTextId = 1167;
  // The error count that stands for "no working link".
  static constexpr int kOfflineErrorCount = 5;

  explicit CDlgCommStatusBar(QWidget* parent = nullptr);

  // Notification 1: the data object offline (held, or no working link) gives "OFFLINE";
  // else with a valid unit a failed exchange counts one more error and an accepted one
  // clears the count, "ERROR" from two errors in a row; without a valid unit "ERROR".
  void OnDbNotify(std::uint32_t id, std::int32_t value) override;

  int ErrorCount() const { return errorCount_; }
  // Green up to one error, red above four, yellow between.
  static COLORREF StatusColour(int errorCount);
  StatusPaneLabel* StatusText() const { return status_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ShowState(std::uint32_t textId);

  QLabel* caption_;
  StatusPaneLabel* status_;
  int errorCount_ = 0;
};
