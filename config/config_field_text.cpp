#include "config/config_field_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include <boost/crc.hpp>

#include "config/base64.h"
#include "config/config_file_error.h"
#include "platform/byte_codec.h"
#include "platform/text.h"

namespace {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  boost::crc_32_type crc;
  crc.process_bytes(bytes.data(), bytes.size());
  return crc.checksum();
}

[[noreturn]] void ThrowBadValue() { throw ConfigFileError(std::string(kBadValueText)); }

template <typename T>
T ParseOrThrow(std::string_view text) {
  std::optional<T> value = platform::ParseNumber<T>(text);
  if (!value) ThrowBadValue();
  return *value;
}

// A decimal number, or the texts the writer gives a NaN or an infinity ("nan", "-nan",
// "inf"): a float of erased flash must come back instead of failing the rest of its node.
float ParseFloat(std::string_view text) {
  if (std::optional<float> value = platform::ParseNumber<float>(text)) return *value;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::string word = platform::ToLowerAscii(text);
  float value;
  if (word == "nan") {
    value = std::numeric_limits<float>::quiet_NaN();
  } else if (word == "inf" || word == "infinity") {
    value = std::numeric_limits<float>::infinity();
  } else {
    ThrowBadValue();
  }
  return negative ? -value : value;
}

// The text of a float as formatted stream output writes it ("%g": 1 for 1.0, 1e-05),
// with as many significant digits beyond the usual six as it takes to read back as the
// same float (at most nine): 0.16666667f gives "0.16666667", not "0.166667", which would
// change the value on its way through a file.
std::string FloatText(float value) {
  constexpr int kUsualDigits = 6;
  constexpr int kExactDigits = 9;  // enough for every float
  if (!std::isfinite(value)) return platform::FormatGeneral(value, kUsualDigits);
  for (int digits = kUsualDigits; digits < kExactDigits; ++digits) {
    std::string text = platform::FormatGeneral(value, digits);
    const std::optional<float> back = platform::ParseNumber<float>(text);
    if (back && std::bit_cast<std::uint32_t>(*back) == std::bit_cast<std::uint32_t>(value))
      return text;
  }
  return platform::FormatGeneral(value, kExactDigits);
}

void StoreBits(const ConfigTag& tag, std::span<std::uint8_t> payload, std::uint32_t value) {
  const std::uint16_t mask = tag.Mask();
  const std::uint16_t word = platform::ReadLe16(payload, tag.offset);
  platform::WriteLe16(
      payload, tag.offset,
      static_cast<std::uint16_t>((word & ~mask) | ((value << tag.firstBit) & mask)));
}

void ReadUserData(const ConfigTag& tag, std::span<std::uint8_t> payload, std::string_view text) {
  const std::vector<std::uint8_t> block = DecodeBase64Lenient(text);
  if (block.size() != tag.size + 4u) return;
  const std::span<const std::uint8_t> data(block.data(), tag.size);
  if (Crc32(data) != platform::ReadLe32(block, tag.size)) return;
  std::copy(data.begin(), data.end(), payload.begin() + tag.offset);
}

std::optional<std::string> WriteUserData(const ConfigTag& tag,
                                         std::span<const std::uint8_t> payload) {
  const auto data = payload.subspan(tag.offset, tag.size);
  if (platform::ReadLe32(data, 0) == 0) return std::nullopt;
  std::vector<std::uint8_t> block(data.begin(), data.end());
  block.resize(tag.size + 4u);
  platform::WriteLe32(block, tag.size,
                      Crc32(std::span<const std::uint8_t>(block.data(), tag.size)));
  return EncodeBase64(block);
}

void CheckFits(const ConfigTag& tag, std::size_t payloadBytes) {
  if (tag.offset + tag.size > payloadBytes) throw std::out_of_range("field outside its payload");
}

}  // namespace

void FieldFromText(const ConfigTag& tag, std::span<std::uint8_t> payload, std::string_view text) {
  CheckFits(tag, payload.size());
  switch (tag.type) {
    case FieldType::U16:
      platform::WriteLe16(payload, tag.offset, ParseOrThrow<std::uint16_t>(text));
      break;
    case FieldType::I16:
      platform::WriteLe16(payload, tag.offset,
                          static_cast<std::uint16_t>(ParseOrThrow<std::int16_t>(text)));
      break;
    case FieldType::F32:
      platform::WriteLe32(payload, tag.offset, std::bit_cast<std::uint32_t>(ParseFloat(text)));
      break;
    case FieldType::Int:
      StoreBits(tag, payload, static_cast<std::uint32_t>(ParseOrThrow<std::int32_t>(text)));
      break;
    case FieldType::U16Bits: StoreBits(tag, payload, ParseOrThrow<std::uint16_t>(text)); break;
    case FieldType::Text: {
      // At most size - 1 bytes and their zero; the bytes after the zero keep their content.
      const std::size_t length = std::min<std::size_t>(text.size(), tag.size - 1u);
      std::memcpy(payload.data() + tag.offset, text.data(), length);
      payload[tag.offset + length] = 0;
      payload[tag.offset + tag.size - 1u] = 0;
      break;
    }
    case FieldType::Data: ReadUserData(tag, payload, text); break;
  }
}

std::optional<std::string> FieldToText(const ConfigTag& tag,
                                       std::span<const std::uint8_t> payload) {
  CheckFits(tag, payload.size());
  switch (tag.type) {
    case FieldType::U16: return platform::FormatInt(platform::ReadLe16(payload, tag.offset));
    case FieldType::I16:
      return platform::FormatInt(
          static_cast<std::int16_t>(platform::ReadLe16(payload, tag.offset)));
    case FieldType::F32:
      return FloatText(std::bit_cast<float>(platform::ReadLe32(payload, tag.offset)));
    case FieldType::Int:
    case FieldType::U16Bits: {
      const std::uint16_t bits = static_cast<std::uint16_t>(
          (platform::ReadLe16(payload, tag.offset) & tag.Mask()) >> tag.firstBit);
      // A whole 16-bit field is widened with its sign; a group of bits is a plain value.
      if (tag.type == FieldType::Int && tag.bitCount == 16) {
        return platform::FormatInt(static_cast<std::int16_t>(bits));
      }
      return platform::FormatInt(bits);
    }
    case FieldType::Text: {
      // Up to the first zero, never past the field when the zero is missing.
      const char* first = reinterpret_cast<const char*>(payload.data() + tag.offset);
      const char* last = std::find(first, first + tag.size, '\0');
      return std::string(first, last);
    }
    case FieldType::Data: return WriteUserData(tag, payload);
  }
  return std::nullopt;
}
