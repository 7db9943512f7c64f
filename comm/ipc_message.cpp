#include "comm/ipc_message.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_codec.h"

namespace ipc {

using platform::ReadLe16;
using platform::ReadLe32;
using platform::ReadLeFloat;
using platform::WriteLe16;
using platform::WriteLe32;
using platform::WriteLeDouble;

Decoded DecodeRequest(std::span<const std::uint8_t> received) {
  Decoded result;
  if (received.size() < kHeaderBytes) {
    result.error = DecodeError::kShorterThanHeader;
    return result;
  }
  const std::uint32_t length = ReadLe32(received, 4);
  if (length > kMaxDataBytes) {
    result.error = DecodeError::kTooLong;
    return result;
  }
  if (length > received.size() - kHeaderBytes) {
    result.error = DecodeError::kTruncated;
    return result;
  }
  result.request.command = ReadLe32(received, 0);
  result.request.data = received.subspan(kHeaderBytes, length);
  return result;
}

std::optional<std::string> PathArgument(std::span<const std::uint8_t> data) {
  const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
  if (end == data.end()) return std::nullopt;
  return std::string(data.begin(), end);
}

std::optional<std::int16_t> Int16Argument(std::span<const std::uint8_t> data) {
  if (data.size() < 2) return std::nullopt;
  return static_cast<std::int16_t>(ReadLe16(data, 0));
}

std::optional<std::uint8_t> ByteArgument(std::span<const std::uint8_t> data) {
  if (data.empty()) return std::nullopt;
  return data[0];
}

std::size_t EncodeMessage(std::uint32_t command, std::span<const std::uint8_t> data,
                          std::span<std::uint8_t> message) {
  const std::size_t size = kHeaderBytes + data.size();
  if (data.size() > kMaxDataBytes || message.size() < size) return 0;
  WriteLe32(message, 0, command);
  WriteLe32(message, 4, static_cast<std::uint32_t>(data.size()));
  // memmove: an answer may be built over its own request.
  if (!data.empty()) std::memmove(message.data() + kHeaderBytes, data.data(), data.size());
  return size;
}

std::array<std::uint8_t, kUnitInfoAnswerBytes> EncodeUnitInfoAnswer(const UnitInfoAnswer& answer) {
  std::array<std::uint8_t, kUnitInfoAnswerBytes> bytes{};
  WriteLe16(bytes, 0, answer.firmwareYear);
  WriteLe16(bytes, 2, answer.firmwareMonthDay);
  WriteLe32(bytes, 4, answer.serialNumber);
  WriteLe16(bytes, 8, answer.wordAfterSerial);
  for (int i = 0; i < kCheckWordFiles; ++i)
    WriteLe16(bytes, 10 + 2 * static_cast<std::size_t>(i), answer.checkWords[i]);
  return bytes;
}

std::optional<RunTimeAnswer> RunTimeAnswerFrom(std::span<const std::uint8_t> runTimeData) {
  if (runTimeData.size() < 20) return std::nullopt;
  RunTimeAnswer answer;
  answer.deltaT = ReadLeFloat(runTimeData, 0);
  answer.flowRate = ReadLeFloat(runTimeData, 8);
  answer.signalStrength = ReadLeFloat(runTimeData, 12);
  answer.total = ReadLe32(runTimeData, 16);
  return answer;
}

std::array<std::uint8_t, kRunTimeAnswerBytes> EncodeRunTimeAnswer(const RunTimeAnswer& answer) {
  std::array<std::uint8_t, kRunTimeAnswerBytes> bytes{};
  WriteLeDouble(bytes, 0, answer.deltaT);
  WriteLeDouble(bytes, 8, answer.flowRate);
  WriteLeDouble(bytes, 16, answer.signalStrength);
  WriteLe32(bytes, 24, answer.total);
  return bytes;
}

}  // namespace ipc
