// The monitor's window: a toolbar, the comm status bar ("Tx Count:", "Errors:") and a
// read-only text pane that keeps the latest protocol lines. It lives on the host's
// user-interface thread and takes its lines from the shared queue on a short timer, so no
// host thread ever waits for it. Stop, Go and Step drive the host's polling through its
// remote control.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "monitor/monitor_settings.h"
#include "monitor/monitor_thread.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QToolBar;

namespace monitor {

class MonitorFrame : public QMainWindow {
  Q_OBJECT

 public:
  enum CommandId {
    kCmdSave = 32771,
    kCmdErase = 32772,
    kCmdStop = 32773,
    kCmdGo = 32774,
    kCmdStep = 32775,
    kCmdFont = 32776,
    kCmdAlwaysOnTop = 32777,
    kCmdStatistics = 32778,
    kCmdToggleStatusBar = 105,
    kTxCountField = 207,
    kErrorsField = 208,
    kPaneId = 0xE900,
  };
  static constexpr int kDrainIntervalMs = 25;

  explicit MonitorFrame(std::shared_ptr<MonitorThread> state);
  ~MonitorFrame() override;

  // Adds one text to the pane (line breaks expanded, trimmed first).
  void AppendText(const std::string& text);
  // Moves the queued lines into the pane.
  void Drain();
  // Enabled and checked states of the commands, from the polling state and the pane.
  void UpdateCommandStates();
  // Writes the pane's lines to the file; false (with a box) when it cannot be written.
  bool SaveTo(const QString& path);

  QAction* Command(int id) const;
  QPlainTextEdit* Pane() const { return pane_; }
  int MaxLines() const { return settings_.maxLines; }
  const MonitorSettings& Settings() const { return settings_; }

  // The boxes the window shows (text, caption); tests answer them.
  using MessageBoxHook = std::function<void(const QString& text, const QString& caption)>;
  static MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool IsRunning() const;
  std::int32_t ScanEnabled() const;
  void RunCommand(int id);
  void Save();
  void ChooseFont();
  void ToggleAlwaysOnTop();
  void ShowStatistics();
  void UpdateStatusFields();
  void PlaceWindow();
  void StoreSettings();
  void ShowBox(const QString& text);

  std::shared_ptr<MonitorThread> state_;
  MonitorSettings settings_;
  QToolBar* toolBar_ = nullptr;
  QWidget* statusBar_ = nullptr;
  QLabel* txCount_ = nullptr;
  QLabel* errors_ = nullptr;
  QPlainTextEdit* pane_ = nullptr;
  QTimer* timer_ = nullptr;
  int ticks_ = 0;
  bool runRequested_ = false;
  bool scanWasOn_ = false;
};

}  // namespace monitor
