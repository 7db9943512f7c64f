#include "loader/packet_link.h"

#include <algorithm>
#include <array>

#include "loader/loader_log.h"

namespace loader {

namespace {
// Duplicates skipped and refusals answered while one reply is awaited: a target resends
// at most a few times.
constexpr int kMaxDuplicatesSkipped = 4;
constexpr int kMaxRefusals = 4;
}  // namespace

void PacketLink::ResetSequence() {
  counter_ = 0xFF;
  lastReply_.reset();
}

std::size_t PacketLink::ReadUpTo(std::uint8_t* buffer, std::size_t count) {
  std::size_t have = 0;
  for (int call = 0; call < kMaxReadCalls && have < count; ++call) {
    std::size_t got = 0;
    if (port_->Read(buffer + have, count - have, &got) != ERROR_SUCCESS && got == 0) break;
    have += got;
  }
  return have;
}

bool PacketLink::WriteAll(const std::uint8_t* data, std::size_t count) {
  std::size_t written = 0;
  return port_->Write(data, count, &written) == ERROR_SUCCESS && written == count;
}

void PacketLink::Answer(std::uint8_t status, const std::uint8_t* header) {
  const std::array<std::uint8_t, kPacketHeaderBytes> answer = {
      status, header[1], header[2], header[3], 0x00, 0x08, header[6], header[7]};
  WriteAll(answer.data(), answer.size());
}

std::size_t PacketLink::SendPacket(std::span<const std::uint8_t> body) {
  if (!port_) return 0;
  if (body.size() > kMaxBodyBytes) {
    Log(Logging::ErrIndex) << "Message size overflow" << Logging::EndLine;
    return 0;
  }
  // Whatever waits now is stale (a resent reply already taken): it must not be read as
  // this request's acknowledgement.
  port_->Purge(platform::PURGE_RXCLEAR);
  ++counter_;  // wraps from 255 to 0
  const std::size_t total = body.size() + kPacketHeaderBytes;
  const std::array<std::uint8_t, kPacketHeaderBytes> header = {
      0x01,
      0x66,
      0x99,
      counter_,
      static_cast<std::uint8_t>(total >> 8),
      static_cast<std::uint8_t>(total),
      0x00,
      0x00};
  if (!WriteAll(header.data(), header.size())) {
    Log(Logging::ErrIndex) << "Unable to send packet" << Logging::EndLine;
    return 0;
  }
  if (!body.empty() && !WriteAll(body.data(), body.size())) {
    Log(Logging::ErrIndex) << "Unable to send all packet bytes" << Logging::EndLine;
    return 0;
  }
  if (body.size() > 1 && body[1] == kRunApplicationCode) {
    // Real time, whatever clock the driver runs on: the request must be on the line before
    // the port is purged and given back.
    platform::WaitUntil(platform::Now() + kRunSettleMs * 1000LL);
    return body.size();
  }
  std::array<std::uint8_t, kPacketHeaderBytes> ack{};
  const std::size_t got = ReadUpTo(ack.data(), ack.size());
  // ACK or NAK alike: a NAKed request is answered by the target's status reply.
  if (got == ack.size() && ack[1] == header[1] && ack[2] == header[2] && ack[3] == header[3])
    return body.size();
  Log(Logging::ErrIndex) << "Mismatch between transmit and receive msg header" << Logging::EndLine;
  return 0;
}

std::size_t PacketLink::ReceivePacket(std::uint8_t* buffer, std::size_t maximum) {
  if (!port_) return 0;
  if (maximum > kMaxBodyBytes) {
    Log(Logging::BugIndex) << "Expected bytes greater than max body size" << Logging::EndLine;
    return 0;
  }
  int duplicates = 0;
  int refusals = 0;
  for (;;) {
    std::array<std::uint8_t, kMaxReplyBytes> packet{};
    const std::size_t got = ReadUpTo(packet.data(), kPacketHeaderBytes);
    if (got != kPacketHeaderBytes || packet[0] != 0x01 || packet[1] != 0x99 || packet[2] != 0x66) {
      Log(Logging::ErrIndex) << "No ACK/NAK force target to resend on timeout" << Logging::EndLine;
      return 0;
    }
    const std::uint8_t sequence = packet[3];
    const std::size_t total = std::size_t{packet[4]} << 8 | packet[5];
    const bool lengthOk = total >= kMinReplyBytes && total <= kMaxReplyBytes;
    // The rest of the packet is read in every case, so that none of it stays in the queue.
    const std::size_t bodyBytes =
        lengthOk ? ReadUpTo(packet.data() + kPacketHeaderBytes, total - kPacketHeaderBytes) : 0;
    if (lastReply_ && sequence == *lastReply_) {
      Log(Logging::ErrIndex) << "Received the same message again" << Logging::EndLine;
      if (++duplicates > kMaxDuplicatesSkipped) return 0;
      continue;
    }
    if (!lengthOk || packet[6] != 0 || packet[7] != 0) {
      // Refused: its sequence is not recorded, so the target's resend is taken, and it is
      // awaited here so that one damaged reply does not fail the command.
      Answer(kNak, packet.data());
      if (++refusals > kMaxRefusals) return 0;
      continue;
    }
    lastReply_ = sequence;
    Answer(kAck, packet.data());
    const std::size_t copied = std::min(bodyBytes, maximum);
    std::copy_n(packet.data() + kPacketHeaderBytes, copied, buffer);
    return copied;
  }
}

}  // namespace loader
