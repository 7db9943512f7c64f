#include "toolkit/crash_dump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/hresult.h"
#include "platform/paths.h"
#include "toolkit/se_exception.h"
#include "toolkit/signal_safe_text.h"

namespace {

constexpr int kHandledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 128;
constexpr int kMaxReportNumber = 9999;

// Everything the handler reads, prepared at install time in fixed buffers.
struct CrashState {
  char folder[PATH_MAX];
  char stem[64];
  char header[PATH_MAX + 512];
  std::size_t headerLength;
};

CrashState g_state;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_handling{false};
std::mutex g_installLock;

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

const char* SignalCodeName(int sig, int code) {
  switch (code) {
    case SI_USER: return "SI_USER";
    case SI_TKILL: return "SI_TKILL";
    case SI_QUEUE: return "SI_QUEUE";
    default: break;
  }
  if (code <= 0) return "";
  switch (sig) {
    case SIGSEGV:
      return code == SEGV_MAPERR ? "SEGV_MAPERR" : code == SEGV_ACCERR ? "SEGV_ACCERR" : "";
    case SIGBUS:
      return code == BUS_ADRALN   ? "BUS_ADRALN"
             : code == BUS_ADRERR ? "BUS_ADRERR"
             : code == BUS_OBJERR ? "BUS_OBJERR"
                                  : "";
    case SIGILL:
      return code == ILL_ILLOPC   ? "ILL_ILLOPC"
             : code == ILL_ILLOPN ? "ILL_ILLOPN"
             : code == ILL_PRVOPC ? "ILL_PRVOPC"
                                  : "";
    case SIGFPE:
      return code == FPE_INTDIV   ? "FPE_INTDIV"
             : code == FPE_FLTDIV ? "FPE_FLTDIV"
             : code == FPE_FLTINV ? "FPE_FLTINV"
                                  : "";
    default: return "";
  }
}

void WriteAll(int fd, const char* data, std::size_t length, bool& ok) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      return;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

template <std::size_t N>
void WriteText(int fd, const SignalSafeText<N>& text, bool& ok) {
  WriteAll(fd, text.data(), text.size(), ok);
}

// Calendar date and time of a UTC time stamp, by arithmetic only (gmtime is not
// async-signal-safe).
template <std::size_t N>
void AppendUtc(SignalSafeText<N>& text, std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  std::int64_t z = days + 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  text.AppendDec(static_cast<std::uint64_t>(year), 4).AppendChar('-');
  text.AppendDec(static_cast<std::uint64_t>(month), 2).AppendChar('-');
  text.AppendDec(static_cast<std::uint64_t>(day), 2).AppendChar(' ');
  text.AppendDec(static_cast<std::uint64_t>(rest / 3600), 2).AppendChar(':');
  text.AppendDec(static_cast<std::uint64_t>(rest / 60 % 60), 2).AppendChar(':');
  text.AppendDec(static_cast<std::uint64_t>(rest % 60), 2).Append(" UTC");
}

// Opens a new report file; never opens one that exists. -1 (errno set) on failure.
int CreateReportFile(SignalSafeText<PATH_MAX + 80>& path) {
  for (int number = 1; number <= kMaxReportNumber; ++number) {
    path.Clear();
    path.Append(g_state.folder).AppendChar('/').Append(g_state.stem).AppendChar('_');
    path.AppendDec(static_cast<std::uint64_t>(number)).Append(".txt");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// "<message>'<path>' (error <Win32 code>)" on standard error: nobody can be asked now.
void ReportFailure(const char* message, const char* path, int err) {
  SignalSafeText<PATH_MAX + 160> text;
  text.Append(message).Append(" '").Append(path).Append("' (error ");
  text.AppendDec(platform::Win32FromErrno(err)).Append(")\n");
  bool ignored = true;
  WriteAll(STDERR_FILENO, text.data(), text.size(), ignored);
}

void CopyFile(const char* source, int fd, bool& ok) {
  int in = ::open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    WriteAll(fd, buf, static_cast<std::size_t>(n), ok);
    if (!ok) break;
  }
  ::close(in);
}

}  // namespace

void WriteCrashReport(int fd, int sig, const siginfo_t* info, const char* header,
                      std::size_t headerLength, bool& ok) {
  WriteAll(fd, header, headerLength, ok);

  SignalSafeText<512> text;
  text.Append("Process: ").AppendDec(static_cast<std::uint64_t>(::getpid()));
  text.Append(", thread ").AppendDec(static_cast<std::uint64_t>(::syscall(SYS_gettid)));
  text.Append("\nCrashed: ");
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  AppendUtc(text, now.tv_sec);
  int code = info ? info->si_code : 0;
  auto address = reinterpret_cast<std::uint64_t>(info ? info->si_addr : nullptr);
  text.Append("\nSignal: ").Append(SignalName(sig)).Append(" (").AppendDec(sig).Append(")");
  text.Append(", code ").AppendSigned(code);
  if (*SignalCodeName(sig, code)) text.Append(" ").Append(SignalCodeName(sig, code));
  if (code > 0) {
    text.Append("\nAddress: 0x").AppendHex(address, 16).Append("\n");
  } else {
    // Sent by a process (kill, raise, abort): si_addr means nothing then.
    text.Append("\nSent by: process ")
        .AppendDec(static_cast<std::uint64_t>(info ? info->si_pid : 0));
    text.Append("\n");
  }
  if (std::uint32_t exceptionCode = ExceptionCodeFromSignal(sig, code)) {
    char line[160];
    text.Append(line, FormatExceptionText(line, sizeof line, exceptionCode, address));
    text.Append("\n");
  }
  text.Append("\nBack-trace:\n");
  WriteText(fd, text, ok);

  void* frames[kMaxFrames];
  int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);

  const char mapsTitle[] = "\nMemory map:\n";
  WriteAll(fd, mapsTitle, sizeof mapsTitle - 1, ok);
  CopyFile("/proc/self/maps", fd, ok);
}

void PrimeCrashBacktrace() {
  // backtrace() loads the unwinder on its first call, which may allocate: never in a handler.
  void* frames[4];
  ::backtrace(frames, 4);
}

namespace {

void CrashDumpFilter(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  if (g_handling.exchange(true)) {
    // Another thread is writing the report; the process ends when it is done.
    for (;;) ::pause();
  }
  SignalSafeText<PATH_MAX + 80> path;
  int fd = CreateReportFile(path);
  if (fd < 0) {
    ReportFailure("Failed to create dump file", path.c_str(), errno);
  } else {
    bool ok = true;
    WriteCrashReport(fd, sig, info, g_state.header, g_state.headerLength, ok);
    if (!ok) ReportFailure("Failed to save dump file to", path.c_str(), errno);
    ::close(fd);
  }
  // Let the default action (core dump, the exit status of the signal) follow.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  errno = savedErrno;
  ::raise(sig);
}

std::size_t AltStackSize() {
  long min = ::sysconf(_SC_SIGSTKSZ);
  std::size_t size = 256 * 1024;  // room for the handler and the back-trace unwinder
  return min > 0 && static_cast<std::size_t>(min) > size ? static_cast<std::size_t>(min) : size;
}

// An alternate signal stack with a guard page below it; released at thread end.
class AltStack {
 public:
  bool Install() {
    if (base_) return true;
    long page = ::sysconf(_SC_PAGESIZE);
    guard_ = page > 0 ? static_cast<std::size_t>(page) : 4096;
    size_ = AltStackSize();
    void* mem =
        ::mmap(nullptr, size_ + guard_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return false;
    ::mprotect(mem, guard_, PROT_NONE);
    stack_t ss{};
    ss.ss_sp = static_cast<char*>(mem) + guard_;
    ss.ss_size = size_;
    if (::sigaltstack(&ss, nullptr) != 0) {
      ::munmap(mem, size_ + guard_);
      return false;
    }
    base_ = mem;
    return true;
  }
  ~AltStack() {
    if (!base_) return;
    stack_t current{};
    // Only release the stack the thread still uses; someone may have put another in place.
    if (::sigaltstack(nullptr, &current) == 0 &&
        current.ss_sp == static_cast<char*>(base_) + guard_) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      ::sigaltstack(&off, nullptr);
    }
    ::munmap(base_, size_ + guard_);
  }

 private:
  void* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t guard_ = 0;
};

bool CopyInto(char* target, std::size_t size, const std::string& text) {
  if (text.size() + 1 > size) return false;
  text.copy(target, text.size());
  target[text.size()] = '\0';
  return true;
}

}  // namespace

std::string CrashDumpFileStem(const FileVersionParts& version, const std::tm& startDate) {
  char date[16] = "";
  std::strftime(date, sizeof date, "%Y%m%d", &startDate);
  char stem[64];
  std::snprintf(stem, sizeof stem, "QMD_%04d%04d_%s", version[2], version[3], date);
  return stem;
}

bool PrepareCrashStackForThread() {
  thread_local AltStack stack;
  return stack.Install();
}

bool InstallCrashDumpFilter(const FileVersionParts& version) {
  std::lock_guard lock(g_installLock);
  // The handler reads the prepared state without a lock, so it is written only once.
  if (g_installed.load()) return true;
  std::filesystem::path folder = platform::DataSubDir("MiniDump");
  if (folder.empty()) return false;

  std::time_t started = std::time(nullptr);
  std::tm local{};
  localtime_r(&started, &local);
  char startText[64] = "";
  std::strftime(startText, sizeof startText, "%Y-%m-%d %H:%M:%S %z", &local);
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);

  std::string header = "QuorinLink crash report\nProgram: " + program.string() +
                       "\nVersion: " + std::to_string(version[0]) + "." +
                       std::to_string(version[1]) + "." + std::to_string(version[2]) + "." +
                       std::to_string(version[3]) + "\nStarted: " + startText + "\n";
  CrashState next{};
  if (!CopyInto(next.folder, sizeof next.folder, folder.string()) ||
      !CopyInto(next.stem, sizeof next.stem, CrashDumpFileStem(version, local)) ||
      !CopyInto(next.header, sizeof next.header, header))
    return false;
  next.headerLength = header.size();

  PrimeCrashBacktrace();
  PrepareCrashStackForThread();
  g_state = next;

  sigset_t blocked;
  ::sigemptyset(&blocked);
  for (int sig : kHandledSignals) ::sigaddset(&blocked, sig);
  struct sigaction action {};
  action.sa_sigaction = CrashDumpFilter;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  action.sa_mask = blocked;  // a second fault while reporting ends the process at once
  for (int sig : kHandledSignals)
    if (::sigaction(sig, &action, nullptr) != 0) return false;
  g_installed = true;
  return true;
}

bool IsCrashDumpFilterInstalled() { return g_installed.load(); }

std::filesystem::path CrashDumpFolder() {
  std::lock_guard lock(g_installLock);
  return g_installed.load() ? std::filesystem::path(g_state.folder) : std::filesystem::path();
}

void CrashTest() {
  ::raise(SIGSEGV);
  std::abort();  // the signal was blocked or ignored
}
