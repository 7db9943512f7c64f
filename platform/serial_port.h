// One serial port (a tty device) used the way the Win32 communications API uses a COM
// port: exclusive open, raw 8N1 line, read and write time-outs with the COMMTIMEOUTS
// meaning, purge, modem lines. Results are Win32 error codes (ERROR_SUCCESS on success).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/hresult.h"

namespace platform {

constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// Time-outs in milliseconds, with the meaning Win32 gives them:
// - Read total time-out = ReadTotalTimeoutMultiplier x bytes asked for +
//   ReadTotalTimeoutConstant, counted from the start of the read; both 0: none.
// - ReadIntervalTimeout: the longest silence between two bytes once the first has come;
//   0: none.
// - ReadIntervalTimeout MAXDWORD with both totals 0: return at once with what is there.
// - ReadIntervalTimeout MAXDWORD with a total constant below MAXDWORD: return at once when
//   bytes are there, else as soon as one comes, else after the total time-out (the total
//   is the constant alone when the multiplier is MAXDWORD).
// - No time-out at all: the read waits until the buffer is full.
// - Write total time-out = WriteTotalTimeoutMultiplier x bytes + WriteTotalTimeoutConstant;
//   both 0: none.
// A time-out is not an error: the call succeeds and the count says how much moved.
struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout = 0;
  DWORD ReadTotalTimeoutMultiplier = 0;
  DWORD ReadTotalTimeoutConstant = 0;
  DWORD WriteTotalTimeoutMultiplier = 0;
  DWORD WriteTotalTimeoutConstant = 0;
};

// Purge flags, with their Win32 values.
constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

// Line error bits, with their Win32 values.
constexpr DWORD CE_RXOVER = 0x0001;
constexpr DWORD CE_OVERRUN = 0x0002;
constexpr DWORD CE_RXPARITY = 0x0004;
constexpr DWORD CE_FRAME = 0x0008;
constexpr DWORD CE_BREAK = 0x0010;

enum class RtsControl { Off, On, Toggle };

struct SerialLineSettings {
  std::uint32_t baudRate = 19200;
  bool dtr = true;
  // Toggle: RTS is raised while bytes are sent and lowered once they are out (for
  // half-duplex RS-485 converters); by the driver where it offers RS-485 mode, else here.
  RtsControl rts = RtsControl::On;
};

// What is waiting in the driver's queues.
struct CommQueueStatus {
  std::size_t inQueue = 0;
  std::size_t outQueue = 0;
};

class SerialPort {
 public:
  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens a tty for this object alone (TIOCEXCL against other programs, a lock on the
  // device against a second open in this process, also through another path to the same
  // device), sets it raw 8N1 at its current rate and clears both queues. Time-outs start
  // all 0. Failures: ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION (in
  // use), ERROR_INVALID_FUNCTION (not a serial device), ...; ErrorText() says what went
  // wrong in words.
  DWORD Open(const std::string& device);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Device() const { return device_; }

  // Rate and modem lines. A rate the driver does not take is ERROR_INVALID_PARAMETER and
  // leaves the line as it was: never a silent fallback. Modem lines the device lacks (a
  // pseudo-terminal has none) are skipped.
  DWORD Configure(const SerialLineSettings& settings);
  // The rate last configured, 0 before.
  std::uint32_t BaudRate() const { return baudRate_; }
  // The settings last configured (for a borrower that must put them back).
  const SerialLineSettings& LineSettings() const { return settings_; }

  DWORD SetTimeouts(const COMMTIMEOUTS& timeouts);
  COMMTIMEOUTS GetTimeouts() const { return timeouts_; }

  // Reads up to capacity bytes under the time-outs. *received is the count read, also on
  // failure. ERROR_OPERATION_ABORTED when AbortRead or PURGE_RXABORT ended it;
  // ERROR_DEVICE_NOT_CONNECTED when the line hung up (adapter unplugged).
  DWORD Read(void* buffer, std::size_t capacity, std::size_t* received);
  // Writes count bytes into the driver under the write time-out; *written is the count
  // taken. With RTS toggle done here, returns once the bytes are on the line.
  DWORD Write(const void* data, std::size_t count, std::size_t* written);

  // PURGE_RXCLEAR / PURGE_TXCLEAR discard the queues; PURGE_RXABORT ends a read running on
  // another thread (and no later one). Writes here never wait on another thread, so
  // PURGE_TXABORT has nothing to end. Safe from another thread while a read runs; sets no
  // ErrorText().
  DWORD Purge(DWORD flags);

  // Line errors (CE_* bits) since the last call, where the driver counts them, and the
  // queue fill levels.
  DWORD ClearErrors(DWORD* errors, CommQueueStatus* status);

  // ERROR_NOT_SUPPORTED when the device has no such line.
  DWORD SetDtr(bool on);
  DWORD SetRts(bool on);

  // Ends the read running on another thread at once (ERROR_OPERATION_ABORTED); when none
  // runs, the next read ends so. Safe from any thread while the port is open.
  void AbortRead();

  // The text of the last failure, naming the device; empty after success.
  const std::string& ErrorText() const { return errorText_; }

  // Facts about the open device, for diagnostics.
  bool LowLatency() const { return lowLatency_; }
  bool DriverRtsToggle() const { return driverRtsToggle_; }

 private:
  DWORD Fail(DWORD code, std::string text);
  DWORD Succeed();
  DWORD SetModemLine(int line, bool on);
  DWORD SetDriverRs485(bool enable);
  void WaitUntilSent(std::int64_t deadline, std::size_t count);
  void ResetLineErrorCounts();
  void DrainWakeup();

  int fd_ = -1;
  int wakeFd_ = -1;  // eventfd that wakes a waiting read
  std::string device_;
  std::string errorText_;
  COMMTIMEOUTS timeouts_{};
  std::uint32_t baudRate_ = 0;
  SerialLineSettings settings_{};
  bool lowLatency_ = false;
  bool driverRtsToggle_ = false;
  bool softwareRtsToggle_ = false;
  bool exclusive_ = false;
  struct LineErrorCounts {
    int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
  } lineErrors_;
  bool countsLineErrors_ = false;
  std::atomic<bool> abortPending_{false};
  std::atomic<std::uint64_t> purgeGeneration_{0};
};

// The words for a failed open of device with errno err; for a permission error it names
// the `dialout` group that serial devices belong to.
std::string DescribeOpenError(const std::string& device, int err);

}  // namespace platform
