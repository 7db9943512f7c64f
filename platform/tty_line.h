// Line settings of a tty through the kernel's termios2 interface, which also carries rates
// outside the classic table (14400...). Kept apart because <asm/termbits.h> cannot share a
// translation unit with <termios.h>.
#pragma once

#include <cstdint>

namespace platform {

// Puts the tty fd into raw 8N1 (no echo, no line editing, no character translation, no
// software or hardware flow control, receiver on, modem status ignored) with VMIN 1 and
// VTIME 0, so that a non-blocking read() gives EAGAIN when nothing is there and 0 only
// when the line hung up. A baud rate of 0 keeps the current rate; a rate of the classic
// table is set by its code, any other through the custom-rate flag (BOTHER).
// Afterwards the rate the driver reports is read back into *reported: when it differs from
// the one asked for by more than 2 % (the driver fell back to another rate), the previous
// settings are put back and the result is EINVAL. Returns 0 or an errno value.
int SetRawLine(int fd, std::uint32_t baud, std::uint32_t* reported);

// The output rate the driver reports now, or 0 when it cannot be read.
std::uint32_t ReportedBaudRate(int fd);

// Which of a terminal's queues a flush discards: received and not yet read data (input),
// written but not yet sent data (output).
enum class TtyQueues { kNone, kInput, kOutput, kBoth };
// Returns 0 or an errno value.
int FlushTty(int fd, TtyQueues queues);

}  // namespace platform
