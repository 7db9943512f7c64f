// CProgressDialog: the modeless progress window of long operations that run on the
// user-interface thread (flash-file transfers, the flash clone): a message line, a bar, an
// "n of m" counter and Cancel. It runs no event loop of its own: every SetPos and
// CheckCancel handles the thread's pending events, so the windows stay responsive while
// the caller works, and the caller polls CheckCancel. Cancel only raises a flag; closing
// is always up to the caller. User-interface thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/ui/control_texts.h"

class QLabel;
class QProgressBar;

class CProgressDialog {
 public:
  static constexpr int kIdd = 1004;
  static constexpr int kIdProgress = 1023;
  static constexpr int kIdCounter = 1024;
  static constexpr int kIdMessage = 1025;

  // The caption: a literal text or a string id (TextRef::Id).
  explicit CProgressDialog(TextRef caption);
  // Closes the window when it still exists.
  ~CProgressDialog();
  CProgressDialog(const CProgressDialog&) = delete;
  CProgressDialog& operator=(const CProgressDialog&) = delete;

  // Disables an enabled parent, then shows the window centred on it. False when it is
  // open already.
  bool Create(QWidget* parent);
  // Enables the parent again when Create disabled it, and destroys the window.
  void Close();

  void SetMessage(std::string_view text);
  void SetRange(int low, int high);
  // Handles pending events, moves the bar and shows "position of high"; returns the
  // previous position.
  int SetPos(int position);
  // Handles pending events, then returns whether Cancel (or Escape, or the window's close
  // button) was pressed since the last call, and clears that.
  bool CheckCancel();

  // True while any progress window is open, so that commands which would start a second
  // long operation from inside the event handling of the first can refuse.
  static bool IsAnyOpen();

  QDialog* Window() const { return window_; }

 private:
  class ProgressWindow;

  void Pump();

  TextRef caption_;
  int low_ = 0;
  int high_ = 100;
  int position_ = 0;
  bool cancel_ = false;
  bool open_ = false;  // between Create and Close
  bool parentDisabled_ = false;
  QPointer<QWidget> parent_;
  QPointer<QDialog> window_;
  QPointer<QProgressBar> bar_;
  QPointer<QLabel> counter_;
  QPointer<QLabel> message_;
};
