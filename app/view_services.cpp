/*
 * Fills the shell's factory slots with functions that build the live views, so the shell can open
 * them without including their headers.
 */
#include "app/view_services.h"

#include "app/shell_services.h"
#include "views/ctrl_panel_load.h"
#include "views/ctrl_panel_pid.h"
#include "views/ctrl_panel_save.h"
#include "views/view_a2d_data.h"
#include "views/view_a2d_fft.h"
#include "views/view_hist_fft.h"

void InstallViewServices(ShellServices& services) {
  // The factories capture nothing and keep no pointer: every call makes a new widget, which its
  // parent or the caller has to own.
  services.createA2dDataPage = [](QWidget* parent) { return new CViewA2dData(parent); };
  services.createBothDataPage = [](QWidget* parent) { return new CViewBothData(parent); };
  services.createA2dFftWindow = [](QWidget* parent) { return new CViewA2dFft(parent); };
  services.createHistFftWindow = [](QWidget* parent) { return new CViewHistFft(parent); };
  services.createPidPanel = [](QWidget* parent) { return new CCtrlPanelPid(parent); };
  services.createSaveControlPanel = [](QWidget* parent) { return new CCtrlPanelSave(parent); };
  services.createLoadControlPanel = [](QWidget* parent) { return new CCtrlPanelLoad(parent); };
}

// Asked afresh on each call, so the answer follows the load panel without any notification.
bool IsLiveInstrumentShown() { return !IsSnapshotShown(); }
