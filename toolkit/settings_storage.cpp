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

bool CSettingsStorage::Exchange(std::string_view name, std::u16string& value, bool save) {
  std::string text = save ? platform::Utf16ToUtf8(value) : std::string();
  if (!Exchange(name, text, save)) return false;
  if (!save) value = platform::Utf8ToUtf16(text);
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::string& value, bool save) {
  if (save) {
    std::string stored = value;
    stored.push_back('\0');  // the terminating zero is stored
    std::size_t length = stored.size();
    return ExchangeString(name, stored.data(), length, true);
  }
  std::string buffer(kFirstStringBuffer, '\0');
  std::size_t length = buffer.size();
  if (!ExchangeString(name, buffer.data(), length, false)) {
    if (length == 0) return false;
    buffer.assign(length, '\0');  // the size the store reported
    if (!ExchangeString(name, buffer.data(), length, false)) return false;
  }
  length = std::min(length, buffer.size());
  value.assign(buffer.data(), ::strnlen(buffer.data(), length));
  return true;
}

bool CSettingsStorage::ExchangeObject(std::string_view name, CSettings& object, bool save) {
  std::unique_ptr<CSettingsStorage> child = CreateChild(name);
  if (!child) return false;
  return save ? object.Save(*child) : object.Load(*child);
}

bool CSettingsStorage::Exchange(std::string_view name, float& value, bool save) {
  double wide = value;
  if (!ExchangeDouble(name, wide, save)) return false;
  if (!save) value = static_cast<float>(wide);
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::uint64_t& value, bool save) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  if (!ExchangeBinary(name, bytes, sizeof bytes, save)) return false;
  if (!save) {
    value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  }
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::int64_t& value, bool save) {
  auto bits = static_cast<std::uint64_t>(value);
  if (!Exchange(name, bits, save)) return false;
  if (!save) value = static_cast<std::int64_t>(bits);
  return true;
}

template <typename T>
bool CSettingsStorage::ExchangeThrough32(std::string_view name, T& value, bool save) {
  if constexpr (std::is_signed_v<T>) {
    std::int32_t wide = value;
    if (!ExchangeLong(name, wide, save)) return false;
    if (!save) value = static_cast<T>(wide);  // keeps the low bits
  } else {
    std::uint32_t wide = value;
    if (!ExchangeDword(name, wide, save)) return false;
    if (!save) value = static_cast<T>(wide);
  }
  return true;
}

bool CSettingsStorage::Exchange(std::string_view name, std::uint8_t& value, bool save) {
  return ExchangeThrough32(name, value, save);
}
bool CSettingsStorage::Exchange(std::string_view name, std::int8_t& value, bool save) {
  return ExchangeThrough32(name, value, save);
}
bool CSettingsStorage::Exchange(std::string_view name, std::uint16_t& value, bool save) {
  return ExchangeThrough32(name, value, save);
}
bool CSettingsStorage::Exchange(std::string_view name, std::int16_t& value, bool save) {
  return ExchangeThrough32(name, value, save);
}
bool CSettingsStorage::Exchange(std::string_view name, std::uint32_t& value, bool save) {
  return ExchangeThrough32(name, value, save);
}
bool CSettingsStorage::Exchange(std::string_view name, std::int32_t& value, bool save) {
  return ExchangeThrough32(name, value, save);
}

bool CSettingsStorage::ExchangeBinary(std::string_view name, void* data, std::size_t size,
                                      bool save) {
  if (valueArrayOpen_ && child_) return child_->ExchangeBinary(name, data, size, save);
  return DoExchangeBinary(name, data, size, save);
}

bool CSettingsStorage::ExchangeString(std::string_view name, char* buffer, std::size_t& length,
                                      bool save) {
  if (valueArrayOpen_ && child_) return child_->ExchangeString(name, buffer, length, save);
  return DoExchangeString(name, buffer, length, save);
}

bool CSettingsStorage::ExchangeDouble(std::string_view name, double& value, bool save) {
  if (valueArrayOpen_ && child_) return child_->ExchangeDouble(name, value, save);
  return DoExchangeDouble(name, value, save);
}

bool CSettingsStorage::ExchangeBool(std::string_view name, bool& value, bool save) {
  if (valueArrayOpen_ && child_) return child_->ExchangeBool(name, value, save);
  return DoExchangeBool(name, value, save);
}

bool CSettingsStorage::ExchangeDword(std::string_view name, std::uint32_t& value, bool save) {
  if (valueArrayOpen_ && child_) return child_->ExchangeDword(name, value, save);
  return DoExchangeDword(name, value, save);
}

bool CSettingsStorage::ExchangeLong(std::string_view name, std::int32_t& value, bool save) {
  if (valueArrayOpen_ && child_) return child_->ExchangeLong(name, value, save);
  return DoExchangeLong(name, value, save);
}

bool CSettingsStorage::ReadArrayCount(std::uint32_t& count, bool save) {
  std::uint32_t stored = count;
  if (!child_->ExchangeDword(kCount, stored, save)) return false;
  if (!save) {
    if (stored > kMaxArrayCount) {
      count = 0;
      return false;
    }
    count = stored;
  }
  return true;
}

bool CSettingsStorage::CloseChild(bool save) {
  bool closed = save ? child_->EndSave() : child_->EndLoad();
  child_.reset();
  valueArrayOpen_ = false;
  return closed;
}

bool CSettingsStorage::BeginObjectArray(std::string_view name, std::uint32_t& count, bool save) {
  child_.reset();
  valueArrayOpen_ = false;
  child_ = CreateChild(name);
  if (!child_ || count == 0xFFFFFFFFu) {
    child_.reset();
    return false;
  }
  // The open result is not used: a missing key shows as a missing "Count".
  (void)(save ? child_->BeginSave() : child_->BeginLoad());
  return ReadArrayCount(count, save);
}

bool CSettingsStorage::ExchangeArrayObject(std::uint32_t index, CSettings& object, bool save) {
  if (!child_) return false;
  std::unique_ptr<CSettingsStorage> item = child_->CreateChild(std::to_string(index));
  if (!item) return false;
  return save ? object.Save(*item) : object.Load(*item);
}

bool CSettingsStorage::EndObjectArray(bool save) {
  if (!child_) return false;
  CloseChild(save);
  return true;
}

bool CSettingsStorage::BeginValueArray(std::string_view name, std::uint32_t& count, bool save) {
  child_.reset();
  valueArrayOpen_ = false;
  child_ = CreateChild(name);
  if (!child_) return false;
  bool opened = save ? child_->BeginSave() : child_->BeginLoad();
  if (!ReadArrayCount(count, save)) {
    CloseChild(save);
    return false;
  }
  valueArrayOpen_ = true;
  return opened;
}

std::string_view CSettingsStorage::GetArrayItemName(std::uint32_t index) {
  int n = std::snprintf(itemName_, sizeof itemName_, "Item.%u", index);
  return std::string_view(itemName_, static_cast<std::size_t>(n));
}

bool CSettingsStorage::EndValueArray(bool save) {
  if (!child_) return false;
  return CloseChild(save);
}

}  // namespace Stelvor
