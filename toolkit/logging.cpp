/*
 * Routes trace text: one process-wide sink pointer and a cached copy of its level mask decide
 * whether streams format anything, and the sinks here write finished text to a file or to standard
 * error. A sink is installed through SetLogObject, directly or after being fetched from the host
 * program's export. Installing a sink or changing a level through SetLevel refreshes the cached
 * mask. The rest reads and writes level settings in the registry and builds the line prefixes.
 */
#include "toolkit/logging.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "platform/registry.h"

namespace Logging {

namespace {

struct LevelTags {
  const char* tag;
  const char* prefixTag;
};

constexpr std::array<LevelTags, kLevelCount> kTags{{
    {"[Info] ", " [Info] "},
    {"[Dbg]  ", " [Dbg]  "},
    {"[Warn] ", " [Warn] "},
    {"[Err ] ", " [Err ] "},
    {"[Bug ] ", " [Bug ] "},
    {"[Fatal] ", " [Fatal] "},
}};

// Written once at load time, read by every stream afterwards.
std::atomic<ILogSyncBase*> g_sink{nullptr};
// Copy of the installed sink's level, so a level check costs one atomic load and no virtual call;
// 0 while there is no sink.
std::atomic<std::uint16_t> g_mask{0};

std::mutex g_timeFormatLock;
std::string g_timeFormat;  // the main program's form: no time text

void RefreshMask() {
  ILogSyncBase* sink = g_sink.load(std::memory_order_acquire);
  g_mask.store(sink ? sink->GetLevel() : 0, std::memory_order_release);
}

// Base address of the program file itself; the first object dl_iterate_phdr reports.
const void* ProgramBase() {
  const void* base = nullptr;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        *static_cast<const void**>(out) = reinterpret_cast<const void*>(info->dlpi_addr);
        return 1;
      },
      &base);
  return base;
}

// Changes out only for a value of type DWORD and full size, so a caller can preload it with the
// fallback.
bool ReadDword(platform::HKEY key, const char* name, std::uint32_t& out) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  if (platform::RegQueryValueEx(key, name, &type, &value, &size) != ERROR_SUCCESS) return false;
  if (type != platform::REG_DWORD || size != sizeof value) return false;
  out = value;
  return true;
}

}  // namespace

namespace Details {

void LogSync::SetLevel(std::uint16_t level) {
  // The level must be stored first, because RefreshMask reads it back through GetLevel. When
  // another sink is installed, the process mask stays that sink's.
  level_.store(level, std::memory_order_relaxed);
  RefreshMask();
}

LogSyncFile::LogSyncFile(const std::string& path, std::uint16_t level) : LogSync(level) {
  file_.open(path, std::ios::out | std::ios::app | std::ios::binary);
}

void LogSyncFile::Write(int, const char* text, std::size_t length) {
  if (!text || length == 0) return;
  std::lock_guard lock(WriteLock());
  if (!file_.is_open()) return;
  file_.write(text, static_cast<std::streamsize>(length));
  file_.flush();
}

void LogSyncStderr::Write(int, const char* text, std::size_t length) {
  if (!text || length == 0) return;
  std::lock_guard lock(WriteLock());
  // write may accept only part of the text, so the loop advances by what was taken. A call
  // interrupted by a signal is repeated; any other error or a zero result drops the rest.
  while (length > 0) {
    ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

std::string FormatLogNumber(long long value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::string FormatLogNumber(unsigned long long value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::string FormatLogNumber(double value) {
  char buf[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same value: 0.1
  // becomes "0.1", not a long run of digits.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace Details

void SetLogObject(ILogSyncBase* sink) {
  g_sink.store(sink, std::memory_order_release);
  RefreshMask();
}

ILogSyncBase* GetLogObject() { return g_sink.load(std::memory_order_acquire); }

std::uint16_t GetLevelMask() { return g_mask.load(std::memory_order_acquire); }

HRESULT QueryErrLogObject(const GUID& component, ILogSyncBase** sink) {
  if (!sink) return E_POINTER;
  *sink = nullptr;
  void* program = dlopen(nullptr, RTLD_NOW);
  if (!program) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  void* symbol = dlsym(program, kGetErrLogObjectExport);
  // Closing this handle does not unload the running program, so a symbol found in it stays usable
  // below.
  dlclose(program);
  // dlsym on the program handle also searches the libraries loaded with it; only the
  // program file's own export counts.
  Dl_info where{};
  if (!symbol || !dladdr(symbol, &where) || where.dli_fbase != ProgramBase())
    return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  auto get = reinterpret_cast<GetErrLogObjectFn>(symbol);
  return get(&component, sink);
}

HRESULT ConnectErrLogObject(const GUID& component) {
  ILogSyncBase* sink = nullptr;
  HRESULT hr = QueryErrLogObject(component, &sink);
  if (FAILED(hr)) return hr;
  SetLogObject(sink);
  // The 16-bit mask is never negative as an HRESULT, so it counts as success: a sink at level 56
  // gives 56, and a null sink gives 0.
  return GetLevelMask();
}

std::uint32_t ReadLogSetting(const char* subKey, const char* valueName,
                             std::uint32_t defaultValue) {
  std::uint32_t result = defaultValue;
  if (!valueName) return result;
  platform::HKEY logging = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, kLoggingKey, 0, platform::KEY_READ,
                             &logging) != ERROR_SUCCESS)
    return result;
  // The general value is read first so that the component's can replace it: with 56 here and 63
  // under subKey the result is 63; without the second value it stays 56.
  ReadDword(logging, valueName, result);
  if (subKey && *subKey) {
    platform::HKEY component = nullptr;
    if (platform::RegOpenKeyEx(logging, subKey, 0, platform::KEY_READ, &component) ==
        ERROR_SUCCESS) {
      ReadDword(component, valueName, result);
      platform::RegCloseKey(component);
    }
  }
  platform::RegCloseKey(logging);
  return result;
}

std::uint32_t ReadLogLevel() { return ReadLogSetting(nullptr, "Level", kDefaultLevel); }

int WriteLogLevel(std::uint32_t mask) {
  platform::HKEY logging = nullptr;
  if (platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, kLoggingKey,
                               platform::REG_OPTION_NON_VOLATILE, platform::KEY_WRITE,
                               &logging) != ERROR_SUCCESS)
    return 0;
  DWORD value = mask;
  DWORD rc = platform::RegSetValueEx(logging, "Level", platform::REG_DWORD, &value, sizeof value);
  platform::RegCloseKey(logging);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

const char* GetLevelName(int index) {
  return index >= 0 && index < kLevelCount ? kTags[static_cast<std::size_t>(index)].tag : "";
}

void SetTimeFormat(std::string format) {
  std::lock_guard lock(g_timeFormatLock);
  g_timeFormat = std::move(format);
}

std::string GetTimeFormat() {
  std::lock_guard lock(g_timeFormatLock);
  return g_timeFormat;
}

std::string FormatLocalTime(const char* format) {
  if (!format || !*format) return {};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {};
  char buf[60];
  std::size_t n = std::strftime(buf, sizeof buf, format, &local);
  return std::string(buf, n);  // 0 (no text) when the result would not fit
}

std::string FormatLinePrefix(int index) {
  // GetTimeFormat returns a copy that lives until the end of this statement, so the pointer stays
  // valid and the lock is not held while formatting. With the format "%H:%M:%S" and index 3 the
  // result looks like "14:05:09 [Err ] ".
  std::string text = FormatLocalTime(GetTimeFormat().c_str());
  if (index >= 0 && index < kLevelCount) text += kTags[static_cast<std::size_t>(index)].prefixTag;
  return text;
}

std::size_t FormatLinePrefix(int index, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  std::string text = FormatLinePrefix(index);
  // One byte is kept for the terminating zero: with size 8, a 12-character prefix is cut to 7.
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace Logging
