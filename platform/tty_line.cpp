#include "platform/tty_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

struct RateCode {
  std::uint32_t rate;
  unsigned code;
};

constexpr RateCode kClassicRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

unsigned CodeOfRate(std::uint32_t rate) {
  for (const RateCode& r : kClassicRates)
    if (r.rate == rate) return r.code;
  return BOTHER;
}

// The output rate a termios2 describes: the custom field for BOTHER, else the code's rate.
// (For a classic code the kernel leaves c_ospeed as the caller passed it, so the field
// alone is not to be trusted.)
std::uint32_t RateOf(const termios2& t) {
  const unsigned code = t.c_cflag & CBAUD;
  if (code == BOTHER) return t.c_ospeed;
  for (const RateCode& r : kClassicRates)
    if (r.code == code) return r.rate;
  return 0;
}

int Get(int fd, termios2& t) { return ioctl(fd, TCGETS2, &t) == 0 ? 0 : errno; }
int Set(int fd, const termios2& t) { return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno; }

}  // namespace

int SetRawLine(int fd, std::uint32_t baud, std::uint32_t* reported) {
  termios2 previous{};
  if (int err = Get(fd, previous)) return err;

  termios2 t = previous;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK | IUCLC | IMAXBEL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (baud != 0) {
    // Input rate bits 0: the input runs at the output rate.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CIBAUD);
    t.c_cflag |= CodeOfRate(baud);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
  }
  if (int err = Set(fd, t)) return err;

  termios2 now{};
  if (int err = Get(fd, now)) return err;
  const std::uint32_t actual = RateOf(now);
  if (reported) *reported = actual;
  if (baud != 0) {
    const std::int64_t diff = static_cast<std::int64_t>(actual) - baud;
    if (std::llabs(diff) * 50 > static_cast<std::int64_t>(baud)) {
      Set(fd, previous);
      return EINVAL;
    }
  }
  return 0;
}

std::uint32_t ReportedBaudRate(int fd) {
  termios2 t{};
  return Get(fd, t) == 0 ? RateOf(t) : 0;
}

int FlushTty(int fd, TtyQueues queues) {
  if (queues == TtyQueues::kNone) return 0;
  const int which = queues == TtyQueues::kBoth    ? TCIOFLUSH
                    : queues == TtyQueues::kInput ? TCIFLUSH
                                                  : TCOFLUSH;
  return ioctl(fd, TCFLSH, which) == 0 ? 0 : errno;
}

}  // namespace platform
