// CStatusBarDlgStatus: a small window that shows the instrument's overall state, or its
// unit problem, as one coloured text field (control 1167). A double click opens the target
// diagnostics at the operating data.
#pragma once

#include <QWidget>
#include <cstdint>

#include "toolkit/db_notify.h"

class StatusPaneLabel;

class CStatusBarDlgStatus : public QWidget, public CDbNotify {
  Q_OBJECT

 public:
  static constexpr int kStateTextId = 1167;
  enum ColourState : int { kColourNone = 0, kColourYellow = 1, kColourGreen = 2, kColourRed = 3 };

  explicit CStatusBarDlgStatus(QWidget* parent = nullptr);

  // Notification 0: a unit problem shows its tag on red. Notification 11 with a new status
  // word and no unit problem: errors on red, warnings on yellow, else OK on green.
  void OnDbNotify(std::uint32_t id, std::int32_t value) override;

  int State() const { return state_; }
  StatusPaneLabel* StateText() const { return text_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Show(const std::string& text, ColourState state);

  StatusPaneLabel* text_;
  int state_ = kColourNone;
  std::int64_t lastStatus_ = -1;  // -1: none shown yet, or a unit problem since
};
