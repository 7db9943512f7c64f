#include "app/program_entry.h"

#include <QApplication>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "app/firmware_commands.h"
#include "app/frame_dialog_services.h"
#include "app/run_application.h"
#include "app/shell_hooks.h"
#include "app/shell_parts.h"
#include "app/shell_services.h"
#include "app/startup_options.h"
#include "app/tool_services.h"
#include "app/view_services.h"
#include "platform/named_mutex.h"
#include "toolkit/program_strings.h"
#include "toolkit/sys_settings.h"

namespace {

// Tells other programs that QuorinLink is running; there is no single-instance test.
constexpr const char* kRunningMutexName = "QuorinLinkRunningMutexA14CE8EA";

}  // namespace

int QuorinLinkMain(int argc, char** argv) {
  // Made first: it takes its own options (-platform, -style...) off the command line, and
  // the usage box needs it.
  QApplication application(argc, argv);
  // Qt takes the locale from the environment; numbers in C library calls stay classic.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("QuorinLink"));
  QApplication::setOrganizationName(QStringLiteral("Lumaric"));

  ShellHooks hooks;
  InstallProgramStrings();

  std::vector<std::string> args;
  for (const QString& arg : QCoreApplication::arguments()) args.push_back(arg.toStdString());
  // A usage error is reported and start-up goes on.
  ParseCommandLine(args);
  const StartupOptions& options = GetStartupOptions();
  // Before anything reads the settings.
  SetSysSettingsCommandLine(options.comPort, options.baudRate);

  platform::NamedMutex running;
  running.Create(kRunningMutexName);

  auto services = std::make_shared<ShellServices>();
  InstallShellDialogServices(*services);
  InstallFrameDialogServices(*services);
  InstallFirmwareServices(*services);
  InstallViewServices(*services);
  InstallToolServices(*services);
  ShellServicesScope servicesScope(services);

  ShellParts parts(hooks);
  const int result = RunApplication(parts, options);
  RemoveToolServices();  // its window goes while the application still exists
  return result;
}
