#include "toolkit/settings_storage.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/text.h"
#include "toolkit/settings.h"

namespace Stelvor {

namespace {

constexpr std::size_t kFirstStringBuffer = 1024;
constexpr std::string_view kCount = "Count";

}  // namespace

CSettingsStorage::~CSettingsStorage() = default;

bool CSettingsStorage::Exchange(std::string_view name, std::u16string& value,
                                SettingsDirection direction) {
  std::string text =
      direction == SettingsDirection::kSave ? platform::Utf16ToUtf8(value) : std::string();
  if (!Exchange(name, text, direction)) return false;
  if (direction == SettingsDirection::kLoad) value = platform::Utf8ToUtf16(text);
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::string& value,
                                SettingsDirection direction) {
  if (direction == SettingsDirection::kSave) {
    std::string stored = value;
    stored.push_back('\0');  // the terminating zero is stored
    std::size_t length = stored.size();
    return ExchangeString(name, stored.data(), length, SettingsDirection::kSave);
  }
  std::string buffer(kFirstStringBuffer, '\0');
  std::size_t length = buffer.size();
  if (!ExchangeString(name, buffer.data(), length, SettingsDirection::kLoad)) {
    if (length == 0) return false;
    buffer.assign(length, '\0');  // the size the store reported
    if (!ExchangeString(name, buffer.data(), length, SettingsDirection::kLoad)) return false;
  }
  length = std::min(length, buffer.size());
  value.assign(buffer.data(), ::strnlen(buffer.data(), length));
  return true;
}

bool CSettingsStorage::ExchangeObject(std::string_view name, CSettings& object,
                                      SettingsDirection direction) {
  std::unique_ptr<CSettingsStorage> child = CreateChild(name);
  if (!child) return false;
  return direction == SettingsDirection::kSave ? object.Save(*child) : object.Load(*child);
}

bool CSettingsStorage::Exchange(std::string_view name, float& value, SettingsDirection direction) {
  double wide = value;
  if (!ExchangeDouble(name, wide, direction)) return false;
  if (direction == SettingsDirection::kLoad) value = static_cast<float>(wide);
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::uint64_t& value,
                                SettingsDirection direction) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  if (!ExchangeBinary(name, bytes, sizeof bytes, direction)) return false;
  if (direction == SettingsDirection::kLoad) {
    value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  }
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::int64_t& value,
                                SettingsDirection direction) {
  auto bits = static_cast<std::uint64_t>(value);
  if (!Exchange(name, bits, direction)) return false;
  if (direction == SettingsDirection::kLoad) value = static_cast<std::int64_t>(bits);
  return true;
}

template <typename T>
bool CSettingsStorage::ExchangeThrough32(std::string_view name, T& value,
                                         SettingsDirection direction) {
  if constexpr (std::is_signed_v<T>) {
    std::int32_t wide = value;
    if (!ExchangeLong(name, wide, direction)) return false;
    if (direction == SettingsDirection::kLoad) value = static_cast<T>(wide);  // keeps the low bits
  } else {
    std::uint32_t wide = value;
    if (!ExchangeDword(name, wide, direction)) return false;
    if (direction == SettingsDirection::kLoad) value = static_cast<T>(wide);
  }
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::uint8_t& value,
                                SettingsDirection direction) {
  return ExchangeThrough32(name, value, direction);
}
bool CSettingsStorage::Exchange(std::string_view name, std::int8_t& value,
                                SettingsDirection direction) {
  return ExchangeThrough32(name, value, direction);
}
bool CSettingsStorage::Exchange(std::string_view name, std::uint16_t& value,
                                SettingsDirection direction) {
  return ExchangeThrough32(name, value, direction);
}
bool CSettingsStorage::Exchange(std::string_view name, std::int16_t& value,
                                SettingsDirection direction) {
  return ExchangeThrough32(name, value, direction);
}
bool CSettingsStorage::Exchange(std::string_view name, std::uint32_t& value,
                                SettingsDirection direction) {
  return ExchangeThrough32(name, value, direction);
}
bool CSettingsStorage::Exchange(std::string_view name, std::int32_t& value,
                                SettingsDirection direction) {
  return ExchangeThrough32(name, value, direction);
}

bool CSettingsStorage::ExchangeBinary(std::string_view name, void* data, std::size_t size,
                                      SettingsDirection direction) {
  if (valueArrayOpen_ && child_) return child_->ExchangeBinary(name, data, size, direction);
  return DoExchangeBinary(name, data, size, direction);
}

bool CSettingsStorage::ExchangeString(std::string_view name, char* buffer, std::size_t& length,
                                      SettingsDirection direction) {
  if (valueArrayOpen_ && child_) return child_->ExchangeString(name, buffer, length, direction);
  return DoExchangeString(name, buffer, length, direction);
}

bool CSettingsStorage::ExchangeDouble(std::string_view name, double& value,
                                      SettingsDirection direction) {
  if (valueArrayOpen_ && child_) return child_->ExchangeDouble(name, value, direction);
  return DoExchangeDouble(name, value, direction);
}

bool CSettingsStorage::ExchangeBool(std::string_view name, bool& value,
                                    SettingsDirection direction) {
  if (valueArrayOpen_ && child_) return child_->ExchangeBool(name, value, direction);
  return DoExchangeBool(name, value, direction);
}

bool CSettingsStorage::ExchangeDword(std::string_view name, std::uint32_t& value,
                                     SettingsDirection direction) {
  if (valueArrayOpen_ && child_) return child_->ExchangeDword(name, value, direction);
  return DoExchangeDword(name, value, direction);
}

bool CSettingsStorage::ExchangeLong(std::string_view name, std::int32_t& value,
                                    SettingsDirection direction) {
  if (valueArrayOpen_ && child_) return child_->ExchangeLong(name, value, direction);
  return DoExchangeLong(name, value, direction);
}

bool CSettingsStorage::ReadArrayCount(std::uint32_t& count, SettingsDirection direction) {
  std::uint32_t stored = count;
  if (!child_->ExchangeDword(kCount, stored, direction)) return false;
  if (direction == SettingsDirection::kLoad) {
    if (stored > kMaxArrayCount) {
      count = 0;
      return false;
    }
    count = stored;
  }
  return true;
}

bool CSettingsStorage::CloseChild(SettingsDirection direction) {
  bool closed = direction == SettingsDirection::kSave ? child_->EndSave() : child_->EndLoad();
  child_.reset();
  valueArrayOpen_ = false;
  return closed;
}

bool CSettingsStorage::BeginObjectArray(std::string_view name, std::uint32_t& count,
                                        SettingsDirection direction) {
  child_.reset();
  valueArrayOpen_ = false;
  child_ = CreateChild(name);
  if (!child_ || count == 0xFFFFFFFFu) {
    child_.reset();
    return false;
  }
  // The open result is not used: a missing key shows as a missing "Count".
  (void)(direction == SettingsDirection::kSave ? child_->BeginSave() : child_->BeginLoad());
  return ReadArrayCount(count, direction);
}

bool CSettingsStorage::ExchangeArrayObject(std::uint32_t index, CSettings& object,
                                           SettingsDirection direction) {
  if (!child_) return false;
  std::unique_ptr<CSettingsStorage> item = child_->CreateChild(std::to_string(index));
  if (!item) return false;
  return direction == SettingsDirection::kSave ? object.Save(*item) : object.Load(*item);
}

bool CSettingsStorage::EndObjectArray(SettingsDirection direction) {
  if (!child_) return false;
  CloseChild(direction);
  return true;
}

bool CSettingsStorage::BeginValueArray(std::string_view name, std::uint32_t& count,
                                       SettingsDirection direction) {
  child_.reset();
  valueArrayOpen_ = false;
  child_ = CreateChild(name);
  if (!child_) return false;
  bool opened = direction == SettingsDirection::kSave ? child_->BeginSave() : child_->BeginLoad();
  if (!ReadArrayCount(count, direction)) {
    CloseChild(direction);
    return false;
  }
  valueArrayOpen_ = true;
  return opened;
}

std::string_view CSettingsStorage::GetArrayItemName(std::uint32_t index) {
  int n = std::snprintf(itemName_, sizeof itemName_, "Item.%u", index);
  return std::string_view(itemName_, static_cast<std::size_t>(n));
}

bool CSettingsStorage::EndValueArray(SettingsDirection direction) {
  if (!child_) return false;
  return CloseChild(direction);
}

}  // namespace Stelvor
