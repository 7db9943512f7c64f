/*
 * Carries request and reply frames over a serial port chosen by COM number. Open, Reopen and
 * AutoDetect all go through OpenNumber, which finds the device, opens it and has Configure set the
 * line and the time-outs. Write and Read start with a check for line errors; Read then collects
 * bytes until the frame is complete, the buffer is full or the line falls silent. The member
 * timeouts_ holds the settings for writing, while reads put temporary ones on the port, so Write
 * applies timeouts_ again each time.
 */
#include "comm/async.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "comm/reply_frame.h"
#include "toolkit/ui_hooks.h"

using platform::COMMTIMEOUTS;
using platform::MAXDWORD;

namespace {

constexpr DWORD kPurgeAll = platform::PURGE_TXABORT | platform::PURGE_RXABORT |
                            platform::PURGE_TXCLEAR | platform::PURGE_RXCLEAR;
constexpr DWORD kWriteConstantMs = 500;
constexpr std::size_t kOutputQueueBytes = 4096;

HRESULT FromWin32(DWORD code) { return HRESULT_FROM_WIN32(code); }

}  // namespace

CAsync::CAsync(platform::ComPortMap portMap) : portMap_(std::move(portMap)) {}

CAsync::~CAsync() { Close(); }

HRESULT CAsync::Open(int port, int baudRate) {
  Close();
  if (port == kAutoPort) {
    autoDetect_ = 1;
    HRESULT hr = OpenNumber(1, baudRate);
    if (SUCCEEDED(hr)) return hr;
    // COM1 is a Windows habit; here the automatic port starts on the first port that opens.
    for (const platform::ComPortInfo& info : portMap_.PresentPorts()) {
      if (info.number == 1) continue;
      if (SUCCEEDED(OpenNumber(info.number, baudRate))) return S_OK;
    }
    // OpenNumber records the number even when it fails, so the loop can leave port_ at the last
    // port tried. It goes back to 1, the port whose error is returned.
    port_ = 1;
    return hr;
  }
  autoDetect_ = 0;
  return OpenNumber(port, baudRate);
}

HRESULT CAsync::OpenNumber(int number, int baudRate) {
  Close();
  ForgetCompleteFrame();
  // Set before anything can fail, so that a later Reopen tries this same port again.
  port_ = number;
  const std::string device = portMap_.DeviceOf(number);
  if (device.empty()) {
    errorText_ = "COM" + std::to_string(number) + " names no serial device.";
    return FromWin32(ERROR_FILE_NOT_FOUND);
  }
  if (DWORD err = serial_.Open(device); err != ERROR_SUCCESS) {
    errorText_ = serial_.ErrorText();
    return FromWin32(err);
  }
  errorText_.clear();
  serial_.Purge(kPurgeAll);
  return Configure(baudRate);
}

void CAsync::Close() {
  ForgetCompleteFrame();
  if (!serial_.IsOpen()) return;
  serial_.Purge(kPurgeAll);
  serial_.Close();
}

HRESULT CAsync::Reopen() {
  // Keeps the automatic flag: a reopen is not the operator choosing a fixed port.
  return OpenNumber(port_, baudRate_);
}

HRESULT CAsync::Configure(int baudRate) {
  if (!serial_.IsOpen()) return S_OK;  // nothing to configure
  platform::SerialLineSettings line;
  line.baudRate = baudRate > 0 ? static_cast<std::uint32_t>(baudRate) : 0;
  line.dtr = true;
  line.rts = rtsToggle_ ? platform::RtsControl::Toggle : platform::RtsControl::On;
  if (DWORD err = serial_.Configure(line); err != ERROR_SUCCESS) {
    errorText_ = serial_.ErrorText();
    return FromWin32(err);
  }
  serial_.Purge(kPurgeAll);
  baudRate_ = baudRate;
  // Has to follow the assignment of baudRate_, from which the -1 defaults are worked out.
  SetTimeouts(readTimeout_, -1, -1);
  return S_OK;
}

int CAsync::SetTimeouts(int constant, int multiplier, int interval) {
  if (!serial_.IsOpen()) return 0;
  // The default multiplier is in milliseconds per byte: 9600 baud gives 19200 / 9600 = 2 and an
  // interval of 6, while 115200 baud divides to 0, is raised to 1 and gives an interval of 3.
  if (multiplier == -1) multiplier = baudRate_ > 0 ? std::max(1, 19200 / baudRate_) : 2;
  if (interval == -1) interval = 3 * multiplier;
  timeouts_.ReadIntervalTimeout = static_cast<DWORD>(interval);
  timeouts_.ReadTotalTimeoutMultiplier = static_cast<DWORD>(multiplier);
  timeouts_.ReadTotalTimeoutConstant = static_cast<DWORD>(constant);
  timeouts_.WriteTotalTimeoutMultiplier = static_cast<DWORD>(multiplier);
  timeouts_.WriteTotalTimeoutConstant = kWriteConstantMs;
  serial_.SetTimeouts(timeouts_);
  return 1;
}

int CAsync::SetNonBlockingTimeouts() {
  if (!serial_.IsOpen()) return 0;
  // An interval of MAXDWORD with both read totals at 0 makes a read return at once with whatever
  // is queued. Writes get 5000 ms, and since timeouts_ itself changes, this lasts until
  // SetTimeouts runs again.
  timeouts_ = COMMTIMEOUTS{MAXDWORD, 0, 0, 0, 5000};
  serial_.SetTimeouts(timeouts_);
  return 1;
}

int CAsync::SetReadTimeout(int ms) {
  const int previous = readTimeout_;
  readTimeout_ = static_cast<std::int16_t>(ms);
  return previous;
}

void CAsync::ApplyReadTimeout(int ms) {
  // Changes a copy, so timeouts_ still holds the values Write puts back.
  COMMTIMEOUTS t = timeouts_;
  t.ReadIntervalTimeout = kByteIntervalMs;
  t.ReadTotalTimeoutMultiplier = 0;
  t.ReadTotalTimeoutConstant = static_cast<DWORD>(std::max(ms, 0));
  serial_.SetTimeouts(t);
}

HRESULT CAsync::LineErrorCheck() {
  DWORD errors = 0;
  if (DWORD err = serial_.ClearErrors(&errors, nullptr); err != ERROR_SUCCESS)
    return FromWin32(err);
  if (errors != 0) {
    // Drops both queues, so the next exchange does not begin with remains of the damaged one.
    serial_.Purge(kPurgeAll);
    return FromWin32(ERROR_IO_DEVICE);
  }
  return S_OK;
}

HRESULT CAsync::Write(const std::uint8_t* bytes, std::size_t count, std::size_t* written) {
  ForgetCompleteFrame();
  if (written) *written = 0;
  if (HRESULT hr = LineErrorCheck(); FAILED(hr)) return hr;
  serial_.SetTimeouts(timeouts_);  // reads leave their own time-outs behind
  std::size_t done = 0;
  const DWORD err = serial_.Write(bytes, count, &done);
  if (written) *written = done;
  return err == ERROR_SUCCESS ? S_OK : FromWin32(err);
}

HRESULT CAsync::WriteWithRoom(const std::uint8_t* bytes, std::size_t count, std::size_t* written) {
  if (written) *written = 0;
  platform::CommQueueStatus status;
  DWORD errors = 0;
  if (DWORD err = serial_.ClearErrors(&errors, &status); err != ERROR_SUCCESS)
    return FromWin32(err);
  // A lack of room is reported as S_OK with written at 0, so callers must look at the count. With
  // 4000 bytes queued, 100 more would make 4100, over the 4096 limit, and nothing is sent.
  if (status.outQueue + count > kOutputQueueBytes) return S_OK;
  return Write(bytes, count, written);
}

HRESULT CAsync::Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) {
  ForgetCompleteFrame();
  std::size_t total = 0;
  if (received) *received = 0;
  if (HRESULT hr = LineErrorCheck(); FAILED(hr)) return hr;

  // Each pass returns as soon as bytes are there; the first may wait the whole first-byte
  // time-out, later ones only the interval between bytes. So a complete frame is handed
  // over at once, not after a silence.
  COMMTIMEOUTS t{MAXDWORD, MAXDWORD, 0, timeouts_.WriteTotalTimeoutMultiplier,
                 timeouts_.WriteTotalTimeoutConstant};
  // An abort meant for an earlier read must not cancel the sleeps of this one.
  abortRequested_.store(false);
  while (total < capacity) {
    SleepWhileOnTheLine(buffer, total, capacity);
    t.ReadTotalTimeoutConstant =
        static_cast<DWORD>(total == 0 ? std::max(readTimeout_, 0) : kByteIntervalMs);
    serial_.SetTimeouts(t);
    std::size_t got = 0;
    const DWORD err = serial_.Read(buffer + total, capacity - total, &got);
    total += got;
    // Updated before the error check, so bytes that arrived ahead of a failure are still reported.
    if (received) *received = total;
    if (err != ERROR_SUCCESS) {
      if (err != ERROR_OPERATION_ABORTED) serial_.Purge(kPurgeAll);
      return FromWin32(err);
    }
    // A time-out ends the loop and still returns S_OK, so callers recognise silence by a count of
    // 0 and a broken-off frame by its length.
    if (got == 0 || !NeedMoreData(buffer, total) || IsMainWindowGone()) break;
  }
  return S_OK;
}

void CAsync::SleepWhileOnTheLine(const std::uint8_t* buffer, std::size_t total,
                                 std::size_t capacity) {
  if (total == 0 || baudRate_ <= 0) return;
  const std::size_t expected = std::min(ExpectedLength(buffer, total), capacity);
  if (expected <= total + 1) return;
  // The bytes still to come need this long on the line (10 bits a byte); the last one is
  // left to the read, so the frame is taken the moment it is complete.
  const std::int64_t byteMicros = 10'000'000 / baudRate_;
  // At 115200 baud a byte takes 86 microseconds, rounded down. With 8 of 25 bytes received, 16 are
  // slept for, 1376 microseconds unless the cap is lower. AbortRead does not interrupt a sleep
  // under way, so the cap also bounds how long an abort can be held up.
  const std::int64_t wait = std::min<std::int64_t>(
      static_cast<std::int64_t>(expected - total - 1) * byteMicros, kMaxLineSleepMicros);
  if (wait > 0 && !abortRequested_.load())
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

void CAsync::AbortRead() {
  // The flag comes first so that a reader about to sleep skips it; the call below ends a read
  // already waiting in the port.
  abortRequested_.store(true);
  serial_.AbortRead();
}

HRESULT CAsync::ReadAvailable(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) {
  ForgetCompleteFrame();
  if (received) *received = 0;
  if (HRESULT hr = LineErrorCheck(); FAILED(hr)) return hr;
  serial_.SetTimeouts(COMMTIMEOUTS{MAXDWORD, 0, 0, 0, 0});
  std::size_t got = 0;
  const DWORD err = serial_.Read(buffer, capacity, &got);
  if (received) *received = got;
  serial_.SetTimeouts(timeouts_);
  return err == ERROR_SUCCESS ? S_OK : FromWin32(err);
}

HRESULT CAsync::PurgeRx() {
  ForgetCompleteFrame();
  const DWORD err = serial_.Purge(platform::PURGE_RXCLEAR);
  return err == ERROR_SUCCESS ? S_OK : FromWin32(err);
}

bool CAsync::Probe(const std::uint8_t* probe, std::size_t length) {
  // Bytes left from earlier traffic would otherwise stand in front of the reply and spoil the
  // identification check.
  PurgeRx();
  std::size_t written = 0;
  if (FAILED(Write(probe, length, &written)) || written != length) return false;
  std::uint8_t reply[kProbeReplyBytes];
  std::size_t total = 0;
  // The reply may come in pieces; stop at the first silence of a whole time-out.
  while (total < sizeof reply) {
    std::size_t got = 0;
    // Each Read judges completeness only on the bytes it fetched itself, so the identification
    // check below runs over everything collected so far.
    if (FAILED(Read(reply + total, sizeof reply - total, &got)) || got == 0) break;
    total += got;
    if (IsIdentificationReply(reply, total)) return true;
  }
  return false;
}

HRESULT CAsync::AutoDetect(const std::uint8_t* probe, std::size_t length) {
  // A port the operator fixed is only reopened: the probe is not sent, and S_OK says the port
  // opened, not that an instrument answered.
  if (!autoDetect_) {
    Close();
    return Reopen();
  }
  // Kept here because each OpenNumber in the loop overwrites port_.
  const int previous = port_;
  for (const platform::ComPortInfo& info : portMap_.PresentPorts()) {
    if (IsMainWindowGone()) break;
    if (FAILED(OpenNumber(info.number, baudRate_))) continue;
    // Only a valid identification frame counts: an echo, a modem or noise is not the
    // instrument.
    if (Probe(probe, length)) return S_OK;
  }
  // Nobody answered: go back to the port in use before, and keep searching on the next
  // reconnect.
  if (previous > 0) OpenNumber(previous, baudRate_);
  // Returned even when the previous port opened again: the failure means that no instrument was
  // found.
  return E_FAIL;
}

std::size_t CAsyncModbus::ExpectedLength(const std::uint8_t* bytes, std::size_t count) {
  return AnnouncedReplyLength(bytes, count);
}

bool CAsyncModbus::NeedMoreData(const std::uint8_t* bytes, std::size_t count) {
  // The last complete frame is remembered by address and length, so asking again about it skips
  // the frame check. The contents are not compared, which is why Read, Write and PurgeRx call
  // ForgetCompleteFrame before the same buffer can hold a new frame. A null buffer never counts as
  // remembered.
  if (bytes == completeBytes_ && count == completeCount_ && bytes != nullptr) return false;
  if (!IsReplyFrameComplete(bytes, count)) return true;
  completeBytes_ = bytes;
  completeCount_ = count;
  return false;
}
