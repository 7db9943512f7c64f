#include "loader/unit_query.h"

#include <algorithm>
#include <cstring>

#include "loader/loader_texts.h"
#include "platform/byte_codec.h"
#include "platform/crc16.h"

namespace loader {

namespace {

constexpr std::size_t kBufferBytes = 512;
constexpr std::uint8_t kFunction = 0x65;
constexpr std::uint8_t kSubIdentify = 0x7F;
constexpr std::uint8_t kSubPrepareUpgrade = 0x7D;
constexpr std::uint32_t kUnitInfoFormat = 11;

std::vector<std::uint8_t> Request(int address, std::uint8_t sub) {
  std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(address), kFunction, sub, 0x00};
  frame.resize(frame.size() + 2);
  AppendCrc16(frame.data(), frame.size());
  return frame;
}

bool CrcHolds(const std::uint8_t* data, std::size_t length) {
  return length >= 3 && Crc16(data, length) == 0;
}

}  // namespace

UnitQuery::Outcome UnitQuery::Exchange(const std::vector<std::uint8_t>& request,
                                       std::vector<std::uint8_t>& reply) {
  reply.clear();
  DWORD errors = 0;
  platform::CommQueueStatus queues;
  const auto purge = [&] { port_.Purge(platform::PURGE_RXCLEAR | platform::PURGE_TXCLEAR); };
  if (port_.ClearErrors(&errors, &queues) != ERROR_SUCCESS || errors != 0) {
    purge();
    return Outcome::kLineError;
  }
  std::size_t written = 0;
  if (port_.Write(request.data(), request.size(), &written) != ERROR_SUCCESS ||
      written != request.size())
    return Outcome::kLineError;
  const std::uint32_t baud = port_.BaudRate();
  const DWORD perByte = port_.ClearErrors(&errors, &queues) == ERROR_SUCCESS && baud > 0
                            ? std::max<DWORD>(1, 19200 / baud)
                            : 3;
  platform::COMMTIMEOUTS timeouts;
  timeouts.ReadIntervalTimeout = 5;
  timeouts.ReadTotalTimeoutMultiplier = perByte;
  timeouts.ReadTotalTimeoutConstant = 1000;
  timeouts.WriteTotalTimeoutMultiplier = perByte;
  timeouts.WriteTotalTimeoutConstant = 500;
  port_.SetTimeouts(timeouts);
  std::array<std::uint8_t, kBufferBytes> buffer{};
  std::size_t have = 0;
  for (;;) {
    std::size_t got = 0;
    if (port_.Read(buffer.data() + have, buffer.size() - have, &got) != ERROR_SUCCESS) {
      purge();
      return Outcome::kTimeout;
    }
    have += got;
    if (got == 0 || have >= buffer.size() || (have >= 4 && CrcHolds(buffer.data(), have))) break;
    timeouts.ReadTotalTimeoutConstant = 10;
    port_.SetTimeouts(timeouts);
  }
  if (have < 3) return Outcome::kTimeout;
  if (!CrcHolds(buffer.data(), have)) return Outcome::kCrcError;
  reply.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(have - 2));
  return Outcome::kReply;
}

std::optional<UnitVersion> UnitQuery::ReadUnitInfo(int address, std::uint32_t* errorText) {
  const platform::COMMTIMEOUTS saved = port_.GetTimeouts();
  std::vector<std::uint8_t> reply;
  const Outcome outcome = Exchange(Request(address, kSubIdentify), reply);
  port_.SetTimeouts(saved);
  std::uint32_t error = 0;
  if (outcome != Outcome::kReply) {
    error = kTxtDeviceIdError;
  } else if (reply.size() < 4 || reply[3] != kUnitInfoBytes || reply.size() < 4 + kUnitInfoBytes) {
    error = kTxtDeviceIdShort;
  } else {
    std::copy_n(reply.begin() + 4, kUnitInfoBytes, unitInfo_.begin());
    const std::uint32_t format = platform::ReadLe32(unitInfo_, 4);
    if (std::memcmp(unitInfo_.data(), "QRNE", 4) != 0 || format != kUnitInfoFormat)
      error = kTxtDeviceIdWrongSystem;
  }
  if (error) {
    if (errorText) *errorText = error;
    return std::nullopt;
  }
  return UnitVersion{static_cast<std::int16_t>(platform::ReadLe16(unitInfo_, 12)),
                     static_cast<std::int16_t>(platform::ReadLe16(unitInfo_, 14))};
}

bool UnitQuery::EnterBootLoader(int address) {
  const platform::COMMTIMEOUTS saved = port_.GetTimeouts();
  std::vector<std::uint8_t> reply;
  const Outcome outcome = Exchange(Request(address, kSubPrepareUpgrade), reply);
  port_.SetTimeouts(saved);
  return outcome == Outcome::kReply;
}

}  // namespace loader
