#include "platform/intel_hex.h"

namespace platform {

namespace {

void AppendByte(std::string& out, std::uint8_t value, std::uint8_t& sum) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[value >> 4];
  out += kDigits[value & 0x0F];
  sum = static_cast<std::uint8_t>(sum + value);
}

}  // namespace

void AppendHexRecord(std::string& out, std::uint8_t type, std::uint16_t address,
                     std::span<const std::uint8_t> data, std::string_view lineEnd) {
  if (data.size() > 255) data = data.first(255);
  std::uint8_t sum = 0;
  out += ':';
  AppendByte(out, static_cast<std::uint8_t>(data.size()), sum);
  AppendByte(out, static_cast<std::uint8_t>(address >> 8), sum);
  AppendByte(out, static_cast<std::uint8_t>(address & 0xFF), sum);
  AppendByte(out, type, sum);
  for (std::uint8_t byte : data) AppendByte(out, byte, sum);
  std::uint8_t ignored = 0;
  AppendByte(out, static_cast<std::uint8_t>(0x100 - sum), ignored);
  out += lineEnd;
}

void IntelHexWriter::Data(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  const auto upper = static_cast<std::uint16_t>(address >> 16);
  if (upper != upper_) {
    const std::uint8_t value[2] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)};
    AppendHexRecord(text_, kHexExtendedLinear, 0, value, lineEnd_);
    upper_ = upper;
  }
  AppendHexRecord(text_, kHexData, static_cast<std::uint16_t>(address & 0xFFFF), bytes, lineEnd_);
}

void IntelHexWriter::End() { AppendHexRecord(text_, kHexEndOfFile, 0, {}, lineEnd_); }

}  // namespace platform
