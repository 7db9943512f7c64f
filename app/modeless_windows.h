// The modeless windows the main frame shows and hides: the PID control panel, the save and
// load snapshot panels, and the A/D FFT and history FFT windows. Each is made on its first
// show, with the main window as parent, and kept until the main window goes; hiding one
// that was never shown does nothing. The windows come from factories in ShellServices.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/shell_services.h"

class CModelessWindow {
 public:
  explicit CModelessWindow(ModelessWindowFactory ShellServices::*factory) : factory_(factory) {}
  CModelessWindow(const CModelessWindow&) = delete;
  CModelessWindow& operator=(const CModelessWindow&) = delete;

  // Whether this build offers the window (its factory is installed).
  bool IsAvailable() const;
  // Makes the window on the first show (nothing when no factory is installed or there is
  // no main window), then shows or hides it.
  void Show(bool show);
  bool IsVisible() const;
  // The window once made, else null.
  QWidget* Window() const { return window_; }

 private:
  ModelessWindowFactory ShellServices::*factory_;
  QPointer<QWidget> window_;
};

CModelessWindow& PidControlPanel();
CModelessWindow& SaveControlPanel();
CModelessWindow& LoadControlPanel();
CModelessWindow& A2dFftWindow();
CModelessWindow& HistFftWindow();

void ShowControlPanelSave(bool show);
void ShowControlPanelLoad(bool show);
bool IsControlPanelSaveVisible();
bool IsControlPanelLoadVisible();
void ShowA2dFftWindow(bool show);
void ShowHistFftWindow(bool show);
bool IsA2dFftWindowVisible();
bool IsHistFftWindowVisible();
