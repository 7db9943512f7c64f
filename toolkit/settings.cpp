#include "toolkit/settings.h"

namespace Stelvor {

namespace {

SettingsFailures FailuresOf(const CSettingsStorage& storage) {
  return storage.IsTolerant() ? SettingsFailures::kTolerate : SettingsFailures::kStop;
}

}  // namespace

bool CSettings::Load(CSettingsStorage& storage) {
  bool opened = storage.BeginLoad();
  OnBeginLoad(opened);
  bool serialized =
      Serialize(FailuresOf(storage), storage, SettingsDirection::kLoad, SettingsValues::kExchanged);
  bool ended = storage.EndLoad();
  bool result = opened && serialized && ended;
  OnEndLoad(result);
  return result;
}

bool CSettings::Save(CSettingsStorage& storage) {
  bool opened = storage.BeginSave();
  OnBeginSave(opened);
  bool serialized = opened && Serialize(FailuresOf(storage), storage, SettingsDirection::kSave,
                                        SettingsValues::kExchanged);
  bool ended = storage.EndSave();
  bool result = serialized && ended;
  OnEndSave(result);
  return result;
}

bool SettingsSerializer::Binary(std::string_view name, void* data, std::size_t size) {
  if (stopped_ || defaultsOnly_) return false;
  if (storage_.ExchangeBinary(name, data, size, direction_)) return true;
  if (!tolerant_) {
    stopped_ = true;
    ok_ = false;
  } else if (direction_ == SettingsDirection::kSave) {
    ok_ = false;
  }
  return false;
}

}  // namespace Stelvor
