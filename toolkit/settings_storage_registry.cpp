#include "toolkit/settings_storage_registry.h"

#include <bit>
#include <cstring>
#include <vector>

#include "platform/byte_codec.h"

namespace Stelvor {

using namespace platform;

namespace {

static_assert(std::endian::native == std::endian::little,
              "floating-point values are stored in their little-endian IEEE form");

}  // namespace

CSettingsStorageRegistry::CSettingsStorageRegistry(HKEY root, std::string_view path)
    : root_(root), path_(path) {}

CSettingsStorageRegistry::~CSettingsStorageRegistry() {
  CloseKey();
  if (batch_) batch_->Commit();
}

std::unique_ptr<CSettingsStorage> CSettingsStorageRegistry::CreateChild(std::string_view name) {
  return std::make_unique<CSettingsStorageRegistry>(key_, name);
}

bool CSettingsStorageRegistry::CloseKey() {
  if (!key_) return true;
  bool ok = RegCloseKey(key_) == ERROR_SUCCESS;
  key_ = nullptr;
  return ok;
}

bool CSettingsStorageRegistry::BeginLoad() {
  CloseKey();
  if (path_.size() > kMaxPathLength) return false;
  return RegOpenKeyEx(root_, path_, 0, KEY_READ, &key_) == ERROR_SUCCESS;
}

bool CSettingsStorageRegistry::EndLoad() { return CloseKey(); }

bool CSettingsStorageRegistry::BeginSave() {
  CloseKey();
  if (path_.size() > kMaxPathLength) return false;
  if (!batch_) batch_.emplace();
  return RegCreateKeyEx(root_, path_, REG_OPTION_NON_VOLATILE, KEY_WRITE, &key_) == ERROR_SUCCESS;
}

bool CSettingsStorageRegistry::EndSave() {
  bool ok = CloseKey();
  if (batch_) {
    ok = batch_->Commit() == ERROR_SUCCESS && ok;
    batch_.reset();
  }
  return ok;
}

bool CSettingsStorageRegistry::Exchange(std::string_view name, float& value,
                                        SettingsDirection direction) {
  return ExchangeBinary(name, &value, sizeof value, direction);
}

bool CSettingsStorageRegistry::DoExchangeBinary(std::string_view name, void* data, std::size_t size,
                                                SettingsDirection direction) {
  if (size > 0xFFFFFFFFu) return false;
  auto dwSize = static_cast<DWORD>(size);
  if (direction == SettingsDirection::kSave)
    return RegSetValueEx(key_, name, REG_BINARY, data, dwSize) == ERROR_SUCCESS;
  // Read into a scratch buffer: the field changes only when the whole value fits it.
  std::vector<unsigned char> scratch(size);
  DWORD type = 0;
  DWORD got = dwSize;
  if (RegQueryValueEx(key_, name, &type, scratch.data(), &got) != ERROR_SUCCESS) return false;
  if (type != REG_BINARY || got != dwSize) return false;
  if (size) std::memcpy(data, scratch.data(), size);
  return true;
}

bool CSettingsStorageRegistry::DoExchangeString(std::string_view name, char* buffer,
                                                std::size_t& length, SettingsDirection direction) {
  if (length > 0xFFFFFFFFu) return false;
  if (direction == SettingsDirection::kSave) {
    return RegSetValueEx(key_, name, REG_SZ, buffer, static_cast<DWORD>(length)) == ERROR_SUCCESS;
  }
  DWORD type = 0;
  DWORD needed = 0;
  if (RegQueryValueEx(key_, name, &type, nullptr, &needed) != ERROR_SUCCESS || type != REG_SZ) {
    length = 0;
    return false;
  }
  if (needed > length) {
    length = needed;  // as ERROR_MORE_DATA: the caller may read again with this size
    return false;
  }
  DWORD got = static_cast<DWORD>(length);
  DWORD r = RegQueryValueEx(key_, name, &type, buffer, &got);
  if (r == ERROR_SUCCESS && type == REG_SZ) {
    length = got;
    return true;
  }
  length = r == ERROR_MORE_DATA ? got : 0;  // changed between the two reads
  return false;
}

bool CSettingsStorageRegistry::DoExchangeDouble(std::string_view name, double& value,
                                                SettingsDirection direction) {
  return DoExchangeBinary(name, &value, sizeof value, direction);
}

bool CSettingsStorageRegistry::DoExchangeBool(std::string_view name, bool& value,
                                              SettingsDirection direction) {
  std::uint32_t v = value ? 1 : 0;
  if (!DoExchangeDword(name, v, direction)) return false;
  if (direction == SettingsDirection::kLoad) value = v != 0;
  return true;
}

bool CSettingsStorageRegistry::DoExchangeDword(std::string_view name, std::uint32_t& value,
                                               SettingsDirection direction) {
  std::uint8_t bytes[4] = {};
  if (direction == SettingsDirection::kSave) {
    platform::WriteLe32(bytes, 0, value);
    return RegSetValueEx(key_, name, REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
  }
  DWORD type = 0;
  DWORD size = sizeof bytes;
  if (RegQueryValueEx(key_, name, &type, bytes, &size) != ERROR_SUCCESS) return false;
  if (type != REG_DWORD || size != sizeof bytes) return false;
  value = platform::ReadLe32(bytes, 0);
  return true;
}

bool CSettingsStorageRegistry::DoExchangeLong(std::string_view name, std::int32_t& value,
                                              SettingsDirection direction) {
  auto bits = static_cast<std::uint32_t>(value);
  if (!DoExchangeDword(name, bits, direction)) return false;
  if (direction == SettingsDirection::kLoad) value = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace Stelvor
