/*
 * Each window is a holder that remembers which ShellServices member makes it, not the factory
 * itself, so the factory is looked up when it is needed. The first Show(true) runs the factory
 * with the main window as owner, and later calls reuse the widget. The accessors each keep one
 * holder for the whole run, and the free functions at the end forward to them.
 */
#include "app/modeless_windows.h"

#include "app/main_frame.h"

bool CModelessWindow::IsAvailable() const {
  return static_cast<bool>(GetShellServices().get()->*factory_);
}

void CModelessWindow::Show(bool show) {
  // The QPointer turns null when Qt deletes the widget, so a later show makes a new one.
  if (!window_) {
    if (!show) return;
    // Held for the rest of the block, because the factory below is a reference into this object.
    const std::shared_ptr<ShellServices> services = GetShellServices();
    const ModelessWindowFactory& factory = services.get()->*factory_;
    QWidget* owner = GetMainWindow();
    if (!factory || !owner) return;
    window_ = factory(owner);
    if (!window_) return;
  }
  window_->setVisible(show);
  if (show) {
    window_->raise();
    window_->activateWindow();
  }
}

bool CModelessWindow::IsVisible() const { return window_ && window_->isVisible(); }

CModelessWindow& PidControlPanel() {
  static CModelessWindow window(&ShellServices::createPidPanel);
  return window;
}

CModelessWindow& SaveControlPanel() {
  static CModelessWindow window(&ShellServices::createSaveControlPanel);
  return window;
}

CModelessWindow& LoadControlPanel() {
  static CModelessWindow window(&ShellServices::createLoadControlPanel);
  return window;
}

CModelessWindow& A2dFftWindow() {
  static CModelessWindow window(&ShellServices::createA2dFftWindow);
  return window;
}

CModelessWindow& HistFftWindow() {
  static CModelessWindow window(&ShellServices::createHistFftWindow);
  return window;
}

void ShowControlPanelSave(bool show) { SaveControlPanel().Show(show); }
void ShowControlPanelLoad(bool show) { LoadControlPanel().Show(show); }
bool IsControlPanelSaveVisible() { return SaveControlPanel().IsVisible(); }
bool IsControlPanelLoadVisible() { return LoadControlPanel().IsVisible(); }
void ShowA2dFftWindow(bool show) { A2dFftWindow().Show(show); }
void ShowHistFftWindow(bool show) { HistFftWindow().Show(show); }
bool IsA2dFftWindowVisible() { return A2dFftWindow().IsVisible(); }
bool IsHistFftWindowVisible() { return HistFftWindow().IsVisible(); }
