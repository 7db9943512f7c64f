// The messages of the remote-control queues: a little-endian command word, a data length
// and at most 4000 data bytes. Requests and answers share the layout. Everything here
// checks the received size first: a message that claims more than it carries is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ipc {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kMaxDataBytes = 4000;
constexpr std::size_t kMaxMessageBytes = kHeaderBytes + kMaxDataBytes;

enum class Command : std::uint32_t {
  kEcho = 0,
  kPassThrough = 1,
  kPausePolling = 2,
  kUnitInfo = 3,
  kRunTimeData = 4,
  kLoadConfiguration = 5,
  kSaveSnapshot = 6,
  kInstallFirmware = 7,
  kSoundSpeedCalibration = 9,
  kKavixInitialisation = 10,
  kClose = 100,
};

constexpr std::size_t kUnitInfoAnswerBytes = 52;
constexpr std::size_t kRunTimeAnswerBytes = 32;
constexpr int kCheckWordFiles = 20;

enum class DecodeError {
  kNone,
  kShorterThanHeader,  // fewer than 8 bytes arrived
  kTooLong,            // the length field is above 4000
  kTruncated,          // the length field claims more bytes than arrived
};

struct Request {
  std::uint32_t command = 0;
  std::span<const std::uint8_t> data;  // inside the received bytes
};

struct Decoded {
  DecodeError error = DecodeError::kNone;
  Request request;
};

// Reads a message of exactly the received bytes. Bytes after the claimed data are ignored.
Decoded DecodeRequest(std::span<const std::uint8_t> received);

// A file path argument: the text up to the first zero byte within the data. None when the
// data holds no zero byte (the path would run past the message).
std::optional<std::string> PathArgument(std::span<const std::uint8_t> data);

// Little-endian 16-bit argument at the start of the data; none when the data is shorter.
std::optional<std::int16_t> Int16Argument(std::span<const std::uint8_t> data);
std::optional<std::uint8_t> ByteArgument(std::span<const std::uint8_t> data);

// Writes the header and data into `message` (which must hold 8 + data.size() bytes, at
// most 4008); returns the message size.
std::size_t EncodeMessage(std::uint32_t command, std::span<const std::uint8_t> data,
                          std::span<std::uint8_t> message);

// The fields of the unit-information answer (command 3).
struct UnitInfoAnswer {
  std::uint16_t firmwareYear = 0;
  std::uint16_t firmwareMonthDay = 0;
  std::uint32_t serialNumber = 0;
  std::uint16_t wordAfterSerial = 0;
  std::array<std::uint16_t, kCheckWordFiles> checkWords{};  // 0: no record of that file
};
std::array<std::uint8_t, kUnitInfoAnswerBytes> EncodeUnitInfoAnswer(const UnitInfoAnswer& answer);

// The live readings (command 4), from the run-time data record's payload.
struct RunTimeAnswer {
  double deltaT = 0;
  double flowRate = 0;
  double signalStrength = 0;
  std::uint32_t total = 0;
};
// None when the payload is shorter than the 20 bytes the answer takes from it.
std::optional<RunTimeAnswer> RunTimeAnswerFrom(std::span<const std::uint8_t> runTimeData);
// The 32-byte answer; its last 4 bytes are zero.
std::array<std::uint8_t, kRunTimeAnswerBytes> EncodeRunTimeAnswer(const RunTimeAnswer& answer);

}  // namespace ipc
