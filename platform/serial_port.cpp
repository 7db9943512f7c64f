#include "platform/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "platform/clock.h"
#include "platform/tty_line.h"

namespace platform {

namespace {

constexpr std::int64_t kNoDeadline = INT64_MAX;

// The terminal queues that PURGE_RXCLEAR and PURGE_TXCLEAR name.
TtyQueues PurgedQueues(DWORD flags) {
  const bool input = flags & PURGE_RXCLEAR;
  const bool output = flags & PURGE_TXCLEAR;
  if (input && output) return TtyQueues::kBoth;
  if (input) return TtyQueues::kInput;
  return output ? TtyQueues::kOutput : TtyQueues::kNone;
}

// A pseudo-terminal and some USB adapters refuse the ioctls of real UARTs this way.
bool IsUnsupported(int err) {
  return err == ENOTTY || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS;
}

timespec ToTimespec(std::int64_t micros) {
  timespec ts{};
  if (micros < 0) micros = 0;
  ts.tv_sec = static_cast<time_t>(micros / 1'000'000);
  ts.tv_nsec = static_cast<long>((micros % 1'000'000) * 1000);
  return ts;
}

// Milliseconds x count + constant, in microseconds, without overflow.
std::int64_t TotalMicros(DWORD multiplier, DWORD constant, std::size_t count) {
  const std::uint64_t n = std::min<std::uint64_t>(count, 0x7FFFFFFFu);
  return static_cast<std::int64_t>((multiplier * n + constant) * 1000);
}

// How one read waits, from the COMMTIMEOUTS and the size asked for.
struct ReadPlan {
  bool returnAtOnce = false;         // take what is there and go
  bool returnOnAnyByte = false;      // go as soon as at least one byte is there
  std::int64_t totalMicros = -1;     // -1: no total time-out
  std::int64_t intervalMicros = -1;  // -1: no interval time-out
};

ReadPlan PlanRead(const COMMTIMEOUTS& t, std::size_t capacity) {
  ReadPlan plan;
  if (t.ReadIntervalTimeout == MAXDWORD) {
    if (t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
      plan.returnAtOnce = true;
    } else if (t.ReadTotalTimeoutConstant != MAXDWORD) {
      plan.returnOnAnyByte = true;
      plan.totalMicros =
          t.ReadTotalTimeoutMultiplier == MAXDWORD
              ? TotalMicros(0, t.ReadTotalTimeoutConstant, capacity)
              : TotalMicros(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, capacity);
    }
    return plan;
  }
  if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0)
    plan.totalMicros =
        TotalMicros(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, capacity);
  if (t.ReadIntervalTimeout != 0)
    plan.intervalMicros = static_cast<std::int64_t>(t.ReadIntervalTimeout) * 1000;
  return plan;
}

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

}  // namespace

std::string DescribeOpenError(const std::string& device, int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return "No permission to open " + device +
             ". Serial devices belong to the group 'dialout': add your user to it "
             "(sudo usermod -a -G dialout $USER), then log out and in again.";
    case ENOENT: return device + " does not exist. Is the adapter plugged in?";
    case EBUSY:
    case EWOULDBLOCK: return device + " is in use by another program.";
    case ENXIO:
    case ENODEV: return device + " has no device behind it.";
    default: return "Cannot open " + device + ": " + ErrnoText(err) + ".";
  }
}

SerialPort::SerialPort() { wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

SerialPort::~SerialPort() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

DWORD SerialPort::Fail(DWORD code, std::string text) {
  errorText_ = std::move(text);
  SetLastError(code);
  return code;
}

DWORD SerialPort::Succeed() {
  errorText_.clear();
  return ERROR_SUCCESS;
}

DWORD SerialPort::Open(const std::string& device) {
  Close();
  if (wakeFd_ < 0)
    return Fail(ERROR_TOO_MANY_OPEN_FILES, "Cannot open " + device + ": no event descriptor.");
  if (device.empty()) return Fail(ERROR_INVALID_NAME, "No serial device given.");

  // Look before opening: opening a FIFO or a file as a port would do no good.
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) {
    const int err = errno;
    return Fail(Win32FromErrno(err), DescribeOpenError(device, err));
  }
  if (!S_ISCHR(st.st_mode))
    return Fail(ERROR_INVALID_FUNCTION, device + " is not a serial device.");

  // Non-blocking, so that the open does not wait for a carrier; reads wait in poll().
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return Fail(Win32FromErrno(err), DescribeOpenError(device, err));
  }
  if (!::isatty(fd)) {
    ::close(fd);
    return Fail(ERROR_INVALID_FUNCTION, device + " is not a serial device.");
  }
  // TIOCEXCL keeps other programs out but not root, and not a second open in this
  // process; the lock on the device covers both.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Fail(ERROR_SHARING_VIOLATION, DescribeOpenError(device, EBUSY));
    return Fail(Win32FromErrno(err), DescribeOpenError(device, err));
  }
  exclusive_ = ::ioctl(fd, TIOCEXCL) == 0;

  std::uint32_t rate = 0;
  if (int err = SetRawLine(fd, 0, &rate)) {
    if (exclusive_) ::ioctl(fd, TIOCNXCL);
    exclusive_ = false;
    ::close(fd);
    return Fail(Win32FromErrno(err), "Cannot set up " + device + ": " + ErrnoText(err) + ".");
  }
  FlushTty(fd, TtyQueues::kBoth);

  fd_ = fd;
  device_ = device;
  timeouts_ = COMMTIMEOUTS{};
  baudRate_ = 0;

  // Without it some UART and USB drivers hand received bytes over only every few ms,
  // which stretches every reply. Where the driver has no such setting, nothing to do.
  serial_struct ss{};
  if (::ioctl(fd_, TIOCGSERIAL, &ss) == 0) {
    ss.flags |= ASYNC_LOW_LATENCY;
    lowLatency_ = ::ioctl(fd_, TIOCSSERIAL, &ss) == 0;
  }
  ResetLineErrorCounts();
  abortPending_.store(false);
  DrainWakeup();
  return Succeed();
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  if (driverRtsToggle_) SetDriverRs485(false);
  if (exclusive_) ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the lock
  fd_ = -1;
  device_.clear();
  baudRate_ = 0;
  lowLatency_ = driverRtsToggle_ = softwareRtsToggle_ = exclusive_ = false;
  countsLineErrors_ = false;
}

DWORD SerialPort::Configure(const SerialLineSettings& settings) {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE, "The serial port is not open.");
  if (settings.baudRate == 0) return Fail(ERROR_INVALID_PARAMETER, "Baud rate 0 is not a rate.");

  std::uint32_t reported = 0;
  if (int err = SetRawLine(fd_, settings.baudRate, &reported)) {
    if (err == EINVAL)
      return Fail(ERROR_INVALID_PARAMETER,
                  "The driver of " + device_ + " does not take " +
                      std::to_string(settings.baudRate) + " baud" +
                      (reported ? " (it set " + std::to_string(reported) + ")." : "."));
    return Fail(Win32FromErrno(err), "Cannot set " + std::to_string(settings.baudRate) +
                                         " baud on " + device_ + ": " + ErrnoText(err) + ".");
  }
  baudRate_ = settings.baudRate;
  settings_ = settings;

  const DWORD dtr = SetModemLine(TIOCM_DTR, settings.dtr);
  DWORD rts = ERROR_SUCCESS;
  softwareRtsToggle_ = false;
  if (settings.rts == RtsControl::Toggle) {
    if (SetDriverRs485(true) != ERROR_SUCCESS) {
      // As Win32 does on a plain UART: raise RTS around each write here.
      softwareRtsToggle_ = true;
      rts = SetModemLine(TIOCM_RTS, false);
    }
  } else {
    if (driverRtsToggle_) SetDriverRs485(false);
    rts = SetModemLine(TIOCM_RTS, settings.rts == RtsControl::On);
  }
  // A line the device lacks is no failure; a device that stopped answering is.
  for (const DWORD r : {dtr, rts})
    if (r != ERROR_SUCCESS && r != ERROR_NOT_SUPPORTED)
      return Fail(r, "Cannot set the modem lines of " + device_ + ".");
  return Succeed();
}

DWORD SerialPort::SetTimeouts(const COMMTIMEOUTS& timeouts) {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE, "The serial port is not open.");
  timeouts_ = timeouts;
  return Succeed();
}

DWORD SerialPort::SetModemLine(int line, bool on) {
  int bits = line;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return ERROR_SUCCESS;
  return IsUnsupported(errno) ? ERROR_NOT_SUPPORTED : Win32FromErrno(errno);
}

DWORD SerialPort::SetDtr(bool on) {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE, "The serial port is not open.");
  const DWORD r = SetModemLine(TIOCM_DTR, on);
  return r == ERROR_SUCCESS ? Succeed() : Fail(r, "Cannot set DTR on " + device_ + ".");
}

DWORD SerialPort::SetRts(bool on) {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE, "The serial port is not open.");
  const DWORD r = SetModemLine(TIOCM_RTS, on);
  return r == ERROR_SUCCESS ? Succeed() : Fail(r, "Cannot set RTS on " + device_ + ".");
}

DWORD SerialPort::SetDriverRs485(bool enable) {
  serial_rs485 rs{};
  if (::ioctl(fd_, TIOCGRS485, &rs) != 0) return ERROR_NOT_SUPPORTED;
  if (enable) {
    rs.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND);
    rs.delay_rts_before_send = 0;
    rs.delay_rts_after_send = 0;
  } else {
    rs.flags &= ~static_cast<__u32>(SER_RS485_ENABLED);
  }
  if (::ioctl(fd_, TIOCSRS485, &rs) != 0) return ERROR_NOT_SUPPORTED;
  driverRtsToggle_ = enable;
  return ERROR_SUCCESS;
}

void SerialPort::DrainWakeup() {
  eventfd_t value = 0;
  eventfd_read(wakeFd_, &value);
}

void SerialPort::AbortRead() {
  abortPending_.store(true);
  eventfd_write(wakeFd_, 1);
}

DWORD SerialPort::Read(void* buffer, std::size_t capacity, std::size_t* received) {
  std::size_t got = 0;
  if (received) *received = 0;
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE, "The serial port is not open.");
  if (buffer == nullptr && capacity > 0) return Fail(ERROR_INVALID_PARAMETER, "No buffer.");

  const std::uint64_t generation = purgeGeneration_.load();
  if (abortPending_.exchange(false)) {
    DrainWakeup();
    return Fail(ERROR_OPERATION_ABORTED, "The read was aborted.");
  }
  if (capacity == 0) return Succeed();

  const ReadPlan plan = PlanRead(timeouts_, capacity);
  const std::int64_t start = Now();
  const std::int64_t totalDeadline = plan.totalMicros >= 0 ? start + plan.totalMicros : kNoDeadline;
  std::int64_t lastByte = start;
  auto* bytes = static_cast<unsigned char*>(buffer);
  bool hangUpSeen = false;
  // The clock as last read: at the start, and again only after a wait or new bytes.
  std::int64_t clock = start;

  for (;;) {
    const ssize_t n = ::read(fd_, bytes + got, capacity - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      if (received) *received = got;
      if (got == capacity || plan.returnOnAnyByte) return Succeed();
      lastByte = clock = Now();
      continue;  // take everything that is there before waiting
    }
    const int err = n < 0 ? errno : 0;
    if (n == 0 || (err == EAGAIN && hangUpSeen))
      return Fail(ERROR_DEVICE_NOT_CONNECTED, device_ + " hung up (device removed?).");
    if (err == EINTR) continue;
    if (err != EAGAIN)
      return Fail(Win32FromErrno(err), "Reading " + device_ + " failed: " + ErrnoText(err) + ".");

    if (plan.returnAtOnce) return Succeed();
    std::int64_t deadline = totalDeadline;
    if (plan.intervalMicros >= 0 && got > 0)
      deadline = std::min(deadline, lastByte + plan.intervalMicros);
    const std::int64_t now = clock;
    if (deadline != kNoDeadline && now >= deadline) return Succeed();  // time-out

    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    timespec wait{};
    if (deadline != kNoDeadline) wait = ToTimespec(deadline - now);
    const int r = ::ppoll(fds, 2, deadline != kNoDeadline ? &wait : nullptr, nullptr);
    clock = Now();
    if (r < 0 && errno != EINTR) {
      const int pollErr = errno;
      return Fail(Win32FromErrno(pollErr),
                  "Waiting on " + device_ + " failed: " + ErrnoText(pollErr) + ".");
    }
    if (r > 0 && (fds[1].revents & POLLIN)) {
      DrainWakeup();
      if (abortPending_.exchange(false) || purgeGeneration_.load() != generation)
        return Fail(ERROR_OPERATION_ABORTED, "The read was aborted.");
    }
    if (r > 0 && (fds[0].revents & POLLNVAL))
      return Fail(ERROR_INVALID_HANDLE, device_ + " was closed.");
    // Data, a hang-up or an error: the read() above tells which; a hang-up that leaves
    // read() with nothing to say must not make this loop spin.
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN))
      hangUpSeen = true;
  }
}

DWORD SerialPort::Write(const void* data, std::size_t count, std::size_t* written) {
  std::size_t done = 0;
  if (written) *written = 0;
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE, "The serial port is not open.");
  if (data == nullptr && count > 0) return Fail(ERROR_INVALID_PARAMETER, "No data.");
  if (count == 0) return Succeed();

  const bool timed =
      timeouts_.WriteTotalTimeoutMultiplier != 0 || timeouts_.WriteTotalTimeoutConstant != 0;
  // The deadline counts from the start of the write; a write the driver takes at once (the
  // usual case) never needs it, so the clock is read only when one might.
  const std::int64_t start = timed && softwareRtsToggle_ ? Now() : kNoDeadline;
  std::int64_t deadline = kNoDeadline;
  auto deadlineFrom = [&](std::int64_t from) {
    return timed ? from + TotalMicros(timeouts_.WriteTotalTimeoutMultiplier,
                                      timeouts_.WriteTotalTimeoutConstant, count)
                 : kNoDeadline;
  };
  if (start != kNoDeadline) deadline = deadlineFrom(start);
  bool deadlineKnown = start != kNoDeadline || !timed;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (softwareRtsToggle_) SetModemLine(TIOCM_RTS, true);

  DWORD result = ERROR_SUCCESS;
  std::string text;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      if (written) *written = done;
      continue;
    }
    const int err = n < 0 ? errno : EAGAIN;
    if (err == EINTR) continue;
    if (err != EAGAIN) {
      result = err == EIO ? ERROR_DEVICE_NOT_CONNECTED : Win32FromErrno(err);
      text = "Writing " + device_ + " failed: " + ErrnoText(err) + ".";
      break;
    }
    const std::int64_t now = Now();
    if (!deadlineKnown) {
      // The first bytes went out a moment ago at most: the wait counts from now.
      deadline = deadlineFrom(now);
      deadlineKnown = true;
    }
    if (now >= deadline) break;  // time-out: the count tells
    pollfd pfd{fd_, POLLOUT, 0};
    timespec wait{};
    if (deadline != kNoDeadline) wait = ToTimespec(deadline - now);
    if (::ppoll(&pfd, 1, deadline != kNoDeadline ? &wait : nullptr, nullptr) < 0 &&
        errno != EINTR) {
      const int pollErr = errno;
      result = Win32FromErrno(pollErr);
      text = "Waiting on " + device_ + " failed: " + ErrnoText(pollErr) + ".";
      break;
    }
  }

  if (softwareRtsToggle_) {
    WaitUntilSent(deadline, done);
    SetModemLine(TIOCM_RTS, false);
  }
  return result == ERROR_SUCCESS ? Succeed() : Fail(result, std::move(text));
}

void SerialPort::WaitUntilSent(std::int64_t deadline, std::size_t count) {
  // Bounded, unlike tcdrain(): a wedged adapter must not hang the caller. Without a write
  // time-out, allow twice the line time of the bytes plus 100 ms.
  const std::int64_t bitMicros = baudRate_ > 0 ? 1'000'000 / baudRate_ + 1 : 1000;
  if (deadline == kNoDeadline)
    deadline = Now() + static_cast<std::int64_t>(count) * 10 * bitMicros * 2 + 100'000;
  int pending = 0;
  while (::ioctl(fd_, TIOCOUTQ, &pending) == 0 && pending > 0 && Now() < deadline) {
    const timespec step = ToTimespec(std::min<std::int64_t>(200, deadline - Now()));
    ::nanosleep(&step, nullptr);
  }
  // The queue is empty when the last byte enters the shift register: wait one more frame.
  platform::WaitUntil(std::min(deadline, Now() + 10 * bitMicros));
}

DWORD SerialPort::Purge(DWORD flags) {
  // May run beside a read on another thread: touches only the atomics, the wake-up and
  // the kernel's queues, and leaves ErrorText() alone.
  DWORD result = ERROR_SUCCESS;
  if (fd_ < 0)
    result = ERROR_INVALID_HANDLE;
  else if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
    result = ERROR_INVALID_PARAMETER;
  if (result == ERROR_SUCCESS && (flags & PURGE_RXABORT)) {
    purgeGeneration_.fetch_add(1);
    eventfd_write(wakeFd_, 1);
  }
  if (result == ERROR_SUCCESS)
    if (int err = FlushTty(fd_, PurgedQueues(flags))) result = Win32FromErrno(err);
  if (result != ERROR_SUCCESS) SetLastError(result);
  return result;
}

void SerialPort::ResetLineErrorCounts() {
  serial_icounter_struct ic{};
  countsLineErrors_ = ::ioctl(fd_, TIOCGICOUNT, &ic) == 0;
  lineErrors_ = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
}

DWORD SerialPort::ClearErrors(DWORD* errors, CommQueueStatus* status) {
  if (errors) *errors = 0;
  if (status) *status = CommQueueStatus{};
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE, "The serial port is not open.");

  serial_icounter_struct ic{};
  if (countsLineErrors_ && ::ioctl(fd_, TIOCGICOUNT, &ic) == 0) {
    DWORD bits = 0;
    if (ic.frame != lineErrors_.frame) bits |= CE_FRAME;
    if (ic.overrun != lineErrors_.overrun) bits |= CE_OVERRUN;
    if (ic.parity != lineErrors_.parity) bits |= CE_RXPARITY;
    if (ic.brk != lineErrors_.brk) bits |= CE_BREAK;
    if (ic.buf_overrun != lineErrors_.bufOverrun) bits |= CE_RXOVER;
    lineErrors_ = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    if (errors) *errors = bits;
  }
  if (status) {
    int in = 0, out = 0;
    if (::ioctl(fd_, FIONREAD, &in) == 0 && in > 0) status->inQueue = static_cast<std::size_t>(in);
    if (::ioctl(fd_, TIOCOUTQ, &out) == 0 && out > 0)
      status->outQueue = static_cast<std::size_t>(out);
  }
  return Succeed();
}

}  // namespace platform
