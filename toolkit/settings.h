// Settings objects: a class lists its values once, in Serialize, which both loads and saves
// them through a storage (CSettingsStorage). SettingsSerializer applies the rules every
// Serialize follows, so that a settings class is one line per value.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>

#include "toolkit/settings_storage.h"

namespace Stelvor {

// Whether a Serialize run goes on past a value that cannot be exchanged, and whether it
// only assigns the defaults.
enum class SettingsFailures { kStop, kTolerate };
enum class SettingsValues { kExchanged, kDefaultsOnly };

class CSettings {
 public:
  virtual ~CSettings() = default;

  virtual void OnBeginSave(bool /*keyOpened*/) {}
  virtual void OnEndSave(bool /*result*/) {}
  virtual void OnBeginLoad(bool /*keyOpened*/) {}
  virtual void OnEndLoad(bool /*result*/) {}

  // Exchanges every value with the storage, in a fixed order. kDefaultsOnly: assign the
  // defaults and touch no storage. kTolerate: a value that cannot be exchanged takes its
  // default (loading) or makes the result false (saving), and the rest go on; with kStop,
  // the first failure returns false.
  virtual bool Serialize(SettingsFailures failures, CSettingsStorage& storage,
                         SettingsDirection direction, SettingsValues values) = 0;

  // BeginLoad, Serialize (also when the key could not be opened, so that a tolerant storage
  // gives every value its default), EndLoad. True only when all three succeeded.
  virtual bool Load(CSettingsStorage& storage);
  // BeginSave, then Serialize only when that succeeded, EndSave.
  virtual bool Save(CSettingsStorage& storage);
};

// One Serialize run. Each call handles one value by the contract of CSettings::Serialize;
// after a failure without the tolerant flag the remaining calls do nothing.
class SettingsSerializer {
 public:
  SettingsSerializer(SettingsFailures failures, CSettingsStorage& storage,
                     SettingsDirection direction, SettingsValues values)
      : storage_(storage),
        tolerant_(failures == SettingsFailures::kTolerate),
        direction_(direction),
        defaultsOnly_(values == SettingsValues::kDefaultsOnly) {}

  // A value with a default: any type CSettingsStorage exchanges (integers, float, double,
  // bool, std::string, std::u16string).
  template <typename T, typename D>
  void Value(std::string_view name, T& field, const D& defaultValue) {
    if (stopped_) return;
    if (defaultsOnly_) {
      field = static_cast<T>(defaultValue);
      return;
    }
    if (ExchangeOne(name, field)) return;
    if (!tolerant_) {
      stopped_ = true;
      ok_ = false;
    } else if (direction_ == SettingsDirection::kSave) {
      ok_ = false;
    } else {
      field = static_cast<T>(defaultValue);
    }
  }

  // A value without a default (a binary identifier): skipped in defaults-only mode, keeps
  // its content when it cannot be loaded. True when it was exchanged.
  bool Binary(std::string_view name, void* data, std::size_t size);

  bool Saving() const { return direction_ == SettingsDirection::kSave; }
  bool DefaultsOnly() const { return defaultsOnly_; }
  // True unless a failure was remembered.
  bool Result() const { return ok_; }

 private:
  template <typename T>
  bool ExchangeOne(std::string_view name, T& field) {
    if constexpr (std::same_as<T, bool>) {
      return storage_.ExchangeBool(name, field, direction_);
    } else if constexpr (std::same_as<T, double>) {
      return storage_.ExchangeDouble(name, field, direction_);
    } else {
      return storage_.Exchange(name, field, direction_);
    }
  }

  CSettingsStorage& storage_;
  bool tolerant_;
  SettingsDirection direction_;
  bool defaultsOnly_;
  bool stopped_ = false;
  bool ok_ = true;
};

}  // namespace Stelvor
