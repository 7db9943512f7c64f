// The packet layer spoken with the instrument's downloaded boot code: request packets
// (01 66 99 seq len16 cks16 body) that the target acknowledges with 8 bytes, and reply
// packets (01 99 66 ...) that the host acknowledges (06) or refuses (15) so the target
// sends them again. Multi-byte fields are big-endian; the checksum field is always 0.
//
// Reads use the port's time-outs as the driver set them (a per-byte total, no interval);
// each wait is at most kMaxReadCalls reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace loader {

inline constexpr std::size_t kPacketHeaderBytes = 8;
inline constexpr std::size_t kMaxBodyBytes = 248;
inline constexpr std::size_t kMinReplyBytes = 9;
inline constexpr std::size_t kMaxReplyBytes = 256;
inline constexpr int kMaxReadCalls = 21;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kRunApplicationCode = 0x15;  // body byte 1 of the run command

class PacketLink {
 public:
  void SetPort(platform::SerialPort* port) { port_ = port; }
  void SetClock(platform::IClock* clock) { clock_ = clock; }

  // One request; the body's length on success, 0 on failure (logged). The run command
  // is not acknowledged: it returns after kRunSettleMs without reading.
  std::size_t SendPacket(std::span<const std::uint8_t> body);
  // One reply, answered with ACK (or NAK for a malformed one); the body bytes copied (at
  // most maximum), 0 when nothing was accepted. A repeat of the last accepted reply is
  // read whole and dropped, and a refused one is awaited again; the wait goes on for the
  // reply proper.
  std::size_t ReceivePacket(std::uint8_t* buffer, std::size_t maximum);
  void ResetSequence();

  std::uint8_t LastRequestSequence() const { return static_cast<std::uint8_t>(counter_); }

  static constexpr int kRunSettleMs = 500;

 private:
  // Reads up to count bytes with at most kMaxReadCalls calls; the bytes that came.
  std::size_t ReadUpTo(std::uint8_t* buffer, std::size_t count);
  bool WriteAll(const std::uint8_t* data, std::size_t count);
  void Answer(std::uint8_t status, const std::uint8_t* header);

  platform::SerialPort* port_ = nullptr;
  platform::IClock* clock_ = &platform::SystemClock();
  std::uint8_t counter_ = 0xFF;  // the next request carries counter_ + 1
  std::optional<std::uint8_t> lastReply_;
};

}  // namespace loader
