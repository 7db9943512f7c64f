/*
 * Fills in the dialog entries of the shell services; only the communication set-up gets the main
 * window as parent and reports whether OK ended it.
 */
#include "app/frame_dialog_services.h"

#include "app/dlg_preferences.h"
#include "app/main_frame.h"
#include "app/shell_services.h"
#include "comm/ui/dlg_comm_setup_sheet.h"
#include "toolkit/prompt.h"

void InstallFrameDialogServices(ShellServices& services) {
  services.runPreferences = [] { RunPreferences(nullptr); };
  services.runAdvancedPreferences = [] { RunAdvancedPreferences(nullptr); };
  services.runCommSetup = [] { return RunCommSetup(GetMainWindow()) == IDOK; };
}
