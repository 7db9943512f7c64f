// CQuorinStatusBar: the main window's status bar. Besides the menu help it shows what is
// known of the connected instrument: serial number, Kavix state, firmware version, whether
// data logging runs, the overall state with the list of status bits as tool tip, and the
// communication status pane. Double-clicking a pane opens the matching function.
#pragma once

#include <QStatusBar>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "comm/ui/status_pane_label.h"
#include "toolkit/db_notify.h"

class CDlgCommStatusBar;
class QLabel;
class QMainWindow;

// What one pane shows. Colours are 0x00BBGGRR values, kNoColour for none.
struct StatusPaneRecord {
  std::string text;
  std::string toolTip;  // lines separated by "\r\n"; empty for none
  std::int32_t background = kNoColour;
  std::int32_t textColour = kNoColour;

  bool operator==(const StatusPaneRecord&) const = default;
};

class CQuorinStatusBar : public QStatusBar, public CDbNotify {
  Q_OBJECT

 public:
  enum Pane : int {
    kPaneMessage = 0,  // menu help and "Ready"
    kPaneSerial = 1,
    kPaneKavix = 2,
    kPaneVersion = 3,
    kPaneLogging = 4,
    kPaneState = 5,
    kPaneComm = 6,
  };
  static constexpr int kStatePaneWidth = 85;
  static constexpr int kCommPaneWidth = 120;

  explicit CQuorinStatusBar(QWidget* parent = nullptr);

  // Makes the panes (the communication pane last) as the frame's status bar, and the
  // logging indication "Log" when logging is enabled and has a folder. The Kavix pane is
  // filled only in an edition with Kavix.
  void AttachStatusBar(QMainWindow* frame);
  // Overrides the edition's choice (tests, other editions).
  void SetKavixPaneShown(bool shown) { kavixPane_ = shown; }
  // Where the high-speed logging state is read (the Logging menu's flag unless set); none:
  // off.
  void SetHighSpeedLoggingQuery(std::function<bool()> query) { highSpeed_ = std::move(query); }

  // Stores the record and shows it; false (nothing redrawn) when it equals the stored one.
  bool SetPaneRecord(int pane, const StatusPaneRecord& record);
  // The stored record; an empty one for a pane that never had one.
  StatusPaneRecord PaneRecord(int pane) const;
  QWidget* PaneWidget(int pane) const;
  CDlgCommStatusBar* CommStatusBar() const { return comm_; }

  // Notification 0 with a valid unit fills the serial, Kavix and version panes; every
  // notification refreshes the logging indication and, where it has one, the overall state.
  void OnDbNotify(std::uint32_t id, std::int32_t value) override;

 signals:
  // A command for the main frame: 32864 (PID diagnostics) from the Kavix pane, 32818
  // (logging on or off, with Shift) or 32819 (logging setup) from the logging pane.
  void commandPosted(int commandId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum LoggingIndication : std::uint16_t {
    kLoggingNone = 0,
    kLoggingOn = 1,
    kLoggingHighSpeed = 2
  };

  StatusPaneLabel* AddPane(int pane, int width);
  void ShowUnitPanes();
  void ShowLoggingIndication(LoggingIndication indication);
  void ShowOverallState(std::uint32_t id, std::int32_t value);
  void OnPaneDoubleClicked(int pane, Qt::KeyboardModifiers modifiers);

  QLabel* ready_ = nullptr;
  std::map<int, StatusPaneLabel*> panes_;
  std::map<int, StatusPaneRecord> records_;
  CDlgCommStatusBar* comm_ = nullptr;
  std::uint16_t logging_ = kLoggingNone;
  bool kavixPane_ = false;
  std::function<bool()> highSpeed_;
};
