// The settings storage over the registry (platform::Registry): one key per storage, child
// storages for the sub-keys of nested objects and arrays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "toolkit/settings_storage.h"

namespace Stelvor {

// Stored forms: integers and bool as REG_DWORD (bool 0 or 1), float as 4 and double or
// 64-bit integers as 8 bytes of REG_BINARY, text as REG_SZ with its terminating zero.
// A stored value of another type or size than the exchange expects counts as missing,
// so that the settings object takes its default instead of a half-read value.
//
// A save (BeginSave to EndSave) is written to the store file in one go at EndSave, which
// fails when that write fails.
class CSettingsStorageRegistry : public CSettingsStorage {
 public:
  // Sub-key paths are limited as on Windows; a longer path opens nothing rather than a
  // shortened, wrong key.
  static constexpr std::size_t kMaxPathLength = 259;

  // root: a predefined root or an open key (a parent storage's); path below it.
  CSettingsStorageRegistry(platform::HKEY root, std::string_view path);
  ~CSettingsStorageRegistry() override;
  CSettingsStorageRegistry(const CSettingsStorageRegistry&) = delete;
  CSettingsStorageRegistry& operator=(const CSettingsStorageRegistry&) = delete;

  using CSettingsStorage::Exchange;

  // A storage for the sub-key "name" of this storage's open key.
  std::unique_ptr<CSettingsStorage> CreateChild(std::string_view name) override;
  bool IsTolerant() const override { return true; }

  // Open the key for reading (it must exist) or writing (created when missing).
  bool BeginSave() override;
  bool EndSave() override;
  bool BeginLoad() override;
  bool EndLoad() override;

  bool Exchange(std::string_view name, float& value, SettingsDirection direction) override;

  platform::HKEY OpenKey() const { return key_; }
  const std::string& Path() const { return path_; }

 protected:
  bool DoExchangeBinary(std::string_view name, void* data, std::size_t size,
                        SettingsDirection direction) override;
  bool DoExchangeString(std::string_view name, char* buffer, std::size_t& length,
                        SettingsDirection direction) override;
  bool DoExchangeDouble(std::string_view name, double& value, SettingsDirection direction) override;
  bool DoExchangeBool(std::string_view name, bool& value, SettingsDirection direction) override;
  bool DoExchangeDword(std::string_view name, std::uint32_t& value,
                       SettingsDirection direction) override;
  bool DoExchangeLong(std::string_view name, std::int32_t& value,
                      SettingsDirection direction) override;

 private:
  bool CloseKey();

  platform::HKEY key_ = nullptr;
  platform::HKEY root_;
  std::string path_;
  std::optional<platform::Registry::DeferWrites> batch_;  // during a save
};

}  // namespace Stelvor
