// Trace logging: whether trace text is produced and where it goes. A process holds at most
// one sink and a 16-bit level mask taken from it; streams format a line only when their
// level bit is in the mask and hand whole lines to the sink. The main program installs no
// sink, so its mask stays 0 and trace output costs nothing.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

#include "platform/guid.h"
#include "platform/hresult.h"

namespace Logging {

// Level bits of the mask; the index of a level is the bit's position.
enum Level : std::uint16_t {
  Info = 1,
  Dbg = 2,
  Warn = 4,
  Err = 8,
  Bug = 16,
  Fatal = 32,
};

enum LevelIndex : int {
  InfoIndex = 0,
  DbgIndex = 1,
  WarnIndex = 2,
  ErrIndex = 3,
  BugIndex = 4,
  FatalIndex = 5,
};

constexpr int kLevelCount = 6;

// Error, bug and fatal: what a sink logs when the registry holds no level.
constexpr std::uint32_t kDefaultLevel = 56;

constexpr std::uint16_t LevelBit(int index) {
  return index >= 0 && index < 16 ? static_cast<std::uint16_t>(1u << index) : 0;
}

// Registry key (under HKEY_CURRENT_USER) that holds the "Level" value.
inline constexpr const char* kLoggingKey = "Software\\Lumaric\\QuorinLink\\Logging";

// Where finished trace text goes. Write may be called from several threads at once.
class ILogSyncBase {
 public:
  virtual std::uint16_t GetLevel() const = 0;
  // channel: the level index of the stream that wrote the text.
  virtual void Write(int channel, const char* text, std::size_t length) = 0;

 protected:
  ~ILogSyncBase() = default;  // a sink is owned and freed by whoever made it
};

namespace Details {

// A sink with its own level mask; writes are serialised by the sink's lock.
class LogSync : public ILogSyncBase {
 public:
  explicit LogSync(std::uint16_t level) : level_(level) {}
  virtual ~LogSync() = default;
  LogSync(const LogSync&) = delete;
  LogSync& operator=(const LogSync&) = delete;

  std::uint16_t GetLevel() const override { return level_.load(std::memory_order_relaxed); }
  // Stores the mask and refreshes the process mask from the installed sink.
  void SetLevel(std::uint16_t level);

 protected:
  std::mutex& WriteLock() { return writeLock_; }

 private:
  std::atomic<std::uint16_t> level_;
  std::mutex writeLock_;
};

// Appends every write to a file and flushes it at once, so that the text survives a crash.
// A file that cannot be opened leaves the sink failed; its writes are ignored.
class LogSyncFile : public LogSync {
 public:
  LogSyncFile(const std::string& path, std::uint16_t level);
  void Write(int channel, const char* text, std::size_t length) override;
  bool IsOpen() const { return file_.is_open(); }

 private:
  std::ofstream file_;
};

// Writes to the standard error stream (for running from a terminal).
class LogSyncStderr : public LogSync {
 public:
  explicit LogSyncStderr(std::uint16_t level) : LogSync(level) {}
  void Write(int channel, const char* text, std::size_t length) override;
};

}  // namespace Details

// Installs the sink (not owned) or none; the mask becomes the sink's level, or 0.
void SetLogObject(ILogSyncBase* sink);
ILogSyncBase* GetLogObject();
std::uint16_t GetLevelMask();
inline bool IsLevelEnabled(std::uint16_t bits) { return (GetLevelMask() & bits) != 0; }

// What a host program exports under this name to hand its sink to the libraries.
using GetErrLogObjectFn = HRESULT (*)(const GUID* component, ILogSyncBase** sink);
inline constexpr const char* kGetErrLogObjectExport = "GetErrLogObject";

// Looks up "GetErrLogObject" in the running program (not the calling library) and returns
// its result; HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) when the program exports none.
HRESULT QueryErrLogObject(const GUID& component, ILogSyncBase** sink);
// QueryErrLogObject, then SetLogObject with the sink; the new level mask on success, the
// failure code (and nothing changed) otherwise.
HRESULT ConnectErrLogObject(const GUID& component);

// The DWORD valueName under the "Logging" key, overridden by the same value under
// Logging\subKey when subKey is given. A missing key or value, or one that is not a DWORD,
// leaves the default.
std::uint32_t ReadLogSetting(const char* subKey, const char* valueName, std::uint32_t defaultValue);
std::uint32_t ReadLogLevel();
// 1 when "Level" was written, 0 when the key could not be created or the value written.
int WriteLogLevel(std::uint32_t mask);

// "[Info] ", "[Dbg]  ", "[Warn] ", "[Err ] ", "[Bug ] ", "[Fatal] "; "" for other indexes.
const char* GetLevelName(int index);

// The time format of this module's line prefixes (strftime form; "" in the main program,
// which gives no time text).
void SetTimeFormat(std::string format);
std::string GetTimeFormat();

// Local time in the module's time format followed by " " + the level's tag. Writes at most
// size-1 characters and a terminating zero; returns the length written.
std::size_t FormatLinePrefix(int index, char* buffer, std::size_t size);
std::string FormatLinePrefix(int index);
// The local time formatted with an explicit strftime form (at most 59 characters).
std::string FormatLocalTime(const char* format);

namespace Details {

// The buffer of a log stream. Each thread collects its own pending text, so lines of two
// threads never mix; a line is handed to the sink when its line feed arrives, or in pieces
// of N-2 characters when longer. Without a sink, text is dropped.
template <class CharT, class Traits, std::size_t N>
class basic_LogStreamBuf {
  static_assert(std::is_same_v<CharT, char>, "trace text is UTF-8");
  static_assert(N > 2);

 public:
  explicit basic_LogStreamBuf(int channel) : channel_(channel) {}
  basic_LogStreamBuf(const basic_LogStreamBuf&) = delete;
  basic_LogStreamBuf& operator=(const basic_LogStreamBuf&) = delete;

  static constexpr std::size_t kPutArea = N - 2;

  int Channel() const { return channel_; }

  void Put(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::string& pending = pending_[std::this_thread::get_id()];
    while (!text.empty()) {
      std::size_t room = kPutArea - pending.size();
      std::size_t take = std::min(room, text.size());
      std::size_t lf = text.substr(0, take).find('\n');
      if (lf != std::string_view::npos) take = lf + 1;
      pending.append(text.substr(0, take));
      text.remove_prefix(take);
      if (lf != std::string_view::npos || pending.size() >= kPutArea) Emit(pending);
    }
    if (pending.empty()) pending_.erase(std::this_thread::get_id());
  }

  // Hands this thread's unfinished text to the sink.
  void Flush() {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(std::this_thread::get_id());
    if (it == pending_.end()) return;
    Emit(it->second);
    pending_.erase(it);
  }

 private:
  void Emit(std::string& pending) {
    if (!pending.empty()) {
      if (ILogSyncBase* sink = GetLogObject())
        sink->Write(channel_, pending.c_str(), pending.size());
    }
    pending.clear();
  }

  const int channel_;
  std::mutex mutex_;
  std::map<std::thread::id, std::string> pending_;
};

// A trace stream of one level: insertions do nothing unless the level's bit is in the
// process mask. WriteLinePrefix (or the LinePrefix manipulator) starts a line with the
// local time in the stream's time form and the level's tag.
template <class CharT, class Traits, std::size_t N>
class basic_LogStream {
 public:
  explicit basic_LogStream(int levelIndex, std::string timeFormat = "%H:%M:%S ")
      : buf_(levelIndex), levelBit_(LevelBit(levelIndex)), timeFormat_(std::move(timeFormat)) {}

  bool Enabled() const { return IsLevelEnabled(levelBit_); }
  std::uint16_t LevelBitMask() const { return levelBit_; }
  int Channel() const { return buf_.Channel(); }
  const std::string& TimeFormat() const { return timeFormat_; }
  basic_LogStreamBuf<CharT, Traits, N>& Buffer() { return buf_; }

  basic_LogStream& Write(std::string_view text) {
    if (Enabled()) buf_.Put(text);
    return *this;
  }
  basic_LogStream& WriteLinePrefix() {
    if (Enabled()) {
      std::string prefix = FormatLocalTime(timeFormat_.c_str());
      prefix += GetLevelName(buf_.Channel());
      buf_.Put(prefix);
    }
    return *this;
  }
  basic_LogStream& Flush() {
    buf_.Flush();
    return *this;
  }

  basic_LogStream& operator<<(std::string_view text) { return Write(text); }
  basic_LogStream& operator<<(const char* text) { return Write(text ? text : "(null)"); }
  basic_LogStream& operator<<(const std::string& text) { return Write(text); }
  basic_LogStream& operator<<(char c) { return Write(std::string_view(&c, 1)); }
  template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, bool>) basic_LogStream&
  operator<<(T value) {
    if (Enabled()) buf_.Put(FormatNumber(value));
    return *this;
  }
  basic_LogStream& operator<<(bool value) { return Write(value ? "1" : "0"); }
  basic_LogStream& operator<<(basic_LogStream& (*manipulator)(basic_LogStream&)) {
    return manipulator(*this);
  }

 private:
  template <class T>
  static std::string FormatNumber(T value);

  basic_LogStreamBuf<CharT, Traits, N> buf_;
  const std::uint16_t levelBit_;
  const std::string timeFormat_;
};

// Numbers in the classic form whatever the process locale.
std::string FormatLogNumber(long long value);
std::string FormatLogNumber(unsigned long long value);
std::string FormatLogNumber(double value);

template <class CharT, class Traits, std::size_t N>
template <class T>
std::string basic_LogStream<CharT, Traits, N>::FormatNumber(T value) {
  if constexpr (std::is_floating_point_v<T>)
    return FormatLogNumber(static_cast<double>(value));
  else if constexpr (std::is_signed_v<T>)
    return FormatLogNumber(static_cast<long long>(value));
  else
    return FormatLogNumber(static_cast<unsigned long long>(value));
}

}  // namespace Details

using LogStream = Details::basic_LogStream<char, std::char_traits<char>, 512>;

// Manipulators: the line prefix, and a line end that hands the line to the sink.
template <class CharT, class Traits, std::size_t N>
Details::basic_LogStream<CharT, Traits, N>& LinePrefix(
    Details::basic_LogStream<CharT, Traits, N>& s) {
  return s.WriteLinePrefix();
}
template <class CharT, class Traits, std::size_t N>
Details::basic_LogStream<CharT, Traits, N>& EndLine(Details::basic_LogStream<CharT, Traits, N>& s) {
  return s.Write("\n");
}

}  // namespace Logging
