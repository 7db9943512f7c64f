/*
 * Builds request frames and trades them with an instrument over a terminal device. The frame
 * builders put their fields together and leave the CRC to WithCrc. Exchange sends a request and
 * then collects input in Receive, which asks ReplyLength after each read whether the reply is
 * whole. ReplyData uses the same length rule to cut the payload out of a finished reply.
 */
#include "support/pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "comm/crc16.h"
#include "platform/clock.h"

namespace sim_test {

namespace {

// The whole length of the reply that starts with `head`, 0 while it cannot be told yet.
std::size_t ReplyLength(std::span<const std::uint8_t> head) {
  if (head.size() < 3) return 0;
  const std::uint8_t function = head[1];
  if (function & 0x80) return 5;
  // The third byte counts the data: a count of 8 makes 3 + 8 + 2 = 13 bytes with the CRC.
  if (function >= 2 && function <= 4) return 3 + head[2] + 2;
  if (function == 0x65) return head.size() < 4 ? 0 : 4 + head[3] + 2;
  if (function == 0x66) return head.size() < 6 ? 0 : 6 + (head[4] | head[5] << 8) + 2;
  // Other functions are taken to reply in the fixed size that ModbusFrame builds: two 8-bit
  // fields, two 16-bit fields and the CRC.
  return 8;
}

}  // namespace

Bytes WithCrc(Bytes frame) {
  // The room for the CRC must exist first, as the size passed to AppendCrc16 includes it.
  frame.resize(frame.size() + 2);
  AppendCrc16(frame.data(), frame.size());
  return frame;
}

bool CrcChecks(std::span<const std::uint8_t> frame) {
  // A CRC run on over its own stored value, low byte first, ends at 0.
  return frame.size() >= 3 && Crc16(frame.data(), frame.size()) == 0;
}

Bytes Le16(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

Bytes ExceptionFrame(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
  return WithCrc({address, static_cast<std::uint8_t>(function | 0x80), code});
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes ShortFrame(std::uint8_t address, std::uint8_t sub, const Bytes& data) {
  // The length field is one byte, so `data` may hold 255 bytes at most.
  Bytes frame{address, 0x65, sub, static_cast<std::uint8_t>(data.size())};
  frame.insert(frame.end(), data.begin(), data.end());
  return WithCrc(std::move(frame));
}

Bytes LongFrame(std::uint8_t address, std::uint8_t sub, const Bytes& data) {
  Bytes frame{address,
              0x66,
              sub,
              0,
              static_cast<std::uint8_t>(data.size()),
              static_cast<std::uint8_t>(data.size() >> 8)};
  frame.insert(frame.end(), data.begin(), data.end());
  return WithCrc(std::move(frame));
}

Bytes ModbusFrame(std::uint8_t address, std::uint8_t function, std::uint16_t first,
                  std::uint16_t second) {
  return WithCrc({address, function, static_cast<std::uint8_t>(first >> 8),
                  static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second >> 8),
                  static_cast<std::uint8_t>(second)});
}

Bytes ReplyData(std::span<const std::uint8_t> reply) {
  const std::size_t length = ReplyLength(reply);
  // An empty reply also has ReplyLength 0, so the size test is what guards reply[1]. Cut-off
  // replies and ones with extra bytes give no data; the CRC is not checked here.
  if (length != reply.size() || reply.size() < 6) return {};
  const std::size_t offset = reply[1] == 0x65 ? 4 : reply[1] == 0x66 ? 6 : 0;
  if (offset == 0) return {};
  return Bytes(reply.begin() + offset, reply.end() - 2);
}

PtyClient::PtyClient(const std::string& device) {
  // Non-blocking, so that poll alone decides how long Send and Receive wait.
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return;
  termios tio{};
  if (::tcgetattr(fd_, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
  }
  Flush();
}

PtyClient::~PtyClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t PtyClient::Send(std::span<const std::uint8_t> bytes) {
  const std::int64_t at = platform::Now();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
    }
  }
  return at;
}

Reception PtyClient::Receive(std::chrono::milliseconds firstByte,
                             std::chrono::milliseconds silence) {
  Reception r;
  for (;;) {
    const std::size_t want = ReplyLength(r.bytes);
    if (want != 0 && r.bytes.size() >= want) break;
    pollfd p{fd_, POLLIN, 0};
    // The silence limit starts anew with each piece, so a slow reply may take longer than it in
    // total.
    const auto wait = r.bytes.empty() ? firstByte : silence;
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) continue;
    const std::int64_t now = platform::Now();
    // The gap needs the previous lastByteAt, so that is updated afterwards. Reads at 1000, 1400
    // and 3000 give a longest gap of 1600.
    if (r.reads == 0)
      r.firstByteAt = now;
    else
      r.longestGap = std::max(r.longestGap, now - r.lastByteAt);
    r.lastByteAt = now;
    ++r.reads;
    r.bytes.insert(r.bytes.end(), buffer, buffer + n);
  }
  return r;
}

Bytes PtyClient::Exchange(std::span<const std::uint8_t> request,
                          std::chrono::milliseconds firstByte) {
  Send(request);
  return Receive(firstByte).bytes;
}

void PtyClient::Flush() {
  // Drops output not yet transmitted as well as unread input.
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

}  // namespace sim_test
