#include "zmutil/obj_exception_logger.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "toolkit/crash_dump.h"

namespace zmutil {

namespace {

constexpr int kHandledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr int kSignalCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

// What the handler reads: fixed buffers, set up before it can run.
std::atomic<std::uint32_t> g_flags{0};
char g_logFile[kMaxLogFileName + 1];
char g_header[512];
std::size_t g_headerLength = 0;
std::atomic<bool> g_handling{false};

std::mutex g_installLock;
int g_installs = 0;
struct sigaction g_previous[kSignalCount];

int IndexOf(int sig) {
  for (int i = 0; i < kSignalCount; ++i)
    if (kHandledSignals[i] == sig) return i;
  return -1;
}

bool StoreLogFile(std::string_view path) {
  if (path.size() > kMaxLogFileName) return false;
  char next[kMaxLogFileName + 1] = {};
  path.copy(next, path.size());
  std::memcpy(g_logFile, next, sizeof next);
  return true;
}

void ExceptionFilter(int sig, siginfo_t* info, void*) {
  if (!g_handling.exchange(true)) {
    const int mode = (g_flags.load() & kExceptionLogOverwrite) ? O_TRUNC : O_APPEND;
    const int fd = ::open(g_logFile, O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0600);
    if (fd >= 0) {
      bool ok = true;
      WriteCrashReport(fd, sig, info, g_header, g_headerLength, ok);
      ::write(fd, "\n", 1);
      ::close(fd);
    }
  } else {
    // Another thread is writing the report; the process ends when it is done.
    for (;;) ::pause();
  }
  // Hand the signal on to what was there before: it arrives once this handler returns.
  const int index = IndexOf(sig);
  if (index >= 0) ::sigaction(sig, &g_previous[index], nullptr);
  g_handling = false;
  ::raise(sig);
}

void ReadMachineSettings(const std::string& programName) {
  const std::string key = "Software\\Lumaric\\XCPTHLR\\" + programName;
  DWORD flags = 0;
  if (platform::RegGetDword(platform::HKEY_LOCAL_MACHINE, key, "Flags", &flags) == ERROR_SUCCESS)
    g_flags = flags;
  std::string logFile;
  if (platform::RegGetString(platform::HKEY_LOCAL_MACHINE, key, "LogFile", &logFile) ==
          ERROR_SUCCESS &&
      !logFile.empty())
    StoreLogFile(logFile);
}

void Install() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Files kept "beside the program" go to the data folder: the program's own is not writable.
  const std::filesystem::path data = platform::DataDir();
  std::filesystem::create_directories(data, ec);
  StoreLogFile((data / (program.filename().string() + ".exception")).string());
  ReadMachineSettings(program.filename().string());
  const std::string header = "Exception report\nProgram: " + program.string() + "\n";
  g_headerLength = std::min(header.size(), sizeof g_header);
  header.copy(g_header, g_headerLength);

  PrimeCrashBacktrace();
  PrepareCrashStackForThread();
  struct sigaction action {};
  action.sa_sigaction = ExceptionFilter;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  ::sigemptyset(&action.sa_mask);
  for (int sig : kHandledSignals) ::sigaddset(&action.sa_mask, sig);
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kHandledSignals[i], &action, &g_previous[i]);
}

void Uninstall() {
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kHandledSignals[i], &g_previous[i], nullptr);
}

}  // namespace

CObjExceptionLogger::CObjExceptionLogger() {
  std::lock_guard lock(g_installLock);
  if (g_installs++ == 0) Install();
}

CObjExceptionLogger::~CObjExceptionLogger() {
  std::lock_guard lock(g_installLock);
  if (--g_installs == 0) Uninstall();
}

std::uint32_t CObjExceptionLogger::GetFlags() { return g_flags.load(); }

std::uint32_t CObjExceptionLogger::SetFlags(std::uint32_t flags) {
  g_flags = flags;
  return flags;
}

HRESULT CObjExceptionLogger::SetLogFile(const char* path) {
  if (!path) return E_INVALIDARG;
  std::lock_guard lock(g_installLock);
  return StoreLogFile(path) ? S_OK : E_INVALIDARG;
}

HRESULT CObjExceptionLogger::SetLogFile(const char16_t* path) {
  if (!path) return E_INVALIDARG;
  const std::string utf8 = platform::Utf16ToUtf8(path);
  return SetLogFile(utf8.c_str());
}

std::string CObjExceptionLogger::LogFile() {
  std::lock_guard lock(g_installLock);
  return g_logFile;
}

}  // namespace zmutil
