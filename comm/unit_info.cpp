#include "comm/unit_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_codec.h"

namespace {

constexpr std::size_t kTagBytes = 4;
constexpr char kTag[] = "QRNE";
constexpr char kOldTag[] = "ORUN";
constexpr std::size_t kOldFlagsOffset = unit_info::kOldFlags;
constexpr std::size_t kFlagsOffset = unit_info::kFlags;

bool HasTag(std::span<const std::uint8_t> data, const char* tag) {
  return data.size() >= kTagBytes && std::memcmp(data.data(), tag, kTagBytes) == 0;
}

}  // namespace

UnitInfo::UnitInfo(std::span<const std::uint8_t> bytes) {
  std::copy_n(bytes.begin(), std::min(bytes.size(), kBytes), bytes_.begin());
}

UnitInfo UnitInfo::BeforeFirstIdentification() {
  UnitInfo info;
  std::fill_n(info.bytes_.begin() + kIdentityOffset, kIdentityBytes, std::uint8_t{0xFF});
  return info;
}

std::string UnitInfo::Tag() const {
  return std::string(reinterpret_cast<const char*>(bytes_.data()), kTagBytes);
}

std::uint16_t UnitInfo::Word(std::size_t offset) const {
  return platform::ReadLe16(bytes_, offset);
}

std::uint32_t UnitInfo::DWord(std::size_t offset) const {
  return platform::ReadLe32(bytes_, offset);
}

std::string UnitInfo::IdentityText() const {
  char text[40];
  std::snprintf(
      text, sizeof text, "%X-%08X-%04X-%02X", static_cast<unsigned>(bytes_[unit_info::kModelByte]),
      static_cast<unsigned>(SerialNumber()), static_cast<unsigned>(Word(unit_info::kIdentityWord)),
      static_cast<unsigned>(bytes_[unit_info::kIdentityByte]));
  return text;
}

bool UnitInfo::IsSameUnit(const UnitInfo& other) const {
  return std::equal(Identity().begin(), Identity().end(), other.Identity().begin()) &&
         FirmwareYear() == other.FirmwareYear() && FirmwareMonthDay() == other.FirmwareMonthDay();
}

std::optional<DecodedUnitInfo> DecodeUnitInfo(std::span<const std::uint8_t> data) {
  if (data.size() == UnitInfo::kBytes && HasTag(data, kTag) &&
      platform::ReadLe16(data, unit_info::kFormatVersion) == UnitInfo::kFormatVersion) {
    return DecodedUnitInfo{UnitInfo(data), false};
  }
  if (data.size() == UnitInfo::kOldBytes && (HasTag(data, kTag) || HasTag(data, kOldTag)) &&
      platform::ReadLe16(data, unit_info::kFormatVersion) == UnitInfo::kOldFormatVersion) {
    std::array<std::uint8_t, UnitInfo::kBytes> bytes{};
    std::copy(data.begin(), data.end(), bytes.begin());
    std::memcpy(bytes.data(), kTag, kTagBytes);
    platform::WriteLe16(bytes, unit_info::kFormatVersion, UnitInfo::kFormatVersion);
    platform::WriteLe16(bytes, kFlagsOffset, platform::ReadLe16(data, kOldFlagsOffset));
    return DecodedUnitInfo{UnitInfo(bytes), true};
  }
  return std::nullopt;
}
