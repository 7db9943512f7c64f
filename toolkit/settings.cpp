#include "toolkit/settings.h"

namespace Stelvor {

bool CSettings::Load(CSettingsStorage& storage) {
  bool opened = storage.BeginLoad();
  OnBeginLoad(opened);
  bool serialized = Serialize(storage.IsTolerant(), storage, false, false);
  bool ended = storage.EndLoad();
  bool result = opened && serialized && ended;
  OnEndLoad(result);
  return result;
}

bool CSettings::Save(CSettingsStorage& storage) {
  bool opened = storage.BeginSave();
  OnBeginSave(opened);
  bool serialized = opened && Serialize(storage.IsTolerant(), storage, true, false);
  bool ended = storage.EndSave();
  bool result = serialized && ended;
  OnEndSave(result);
  return result;
}

bool SettingsSerializer::Binary(std::string_view name, void* data, std::size_t size) {
  if (stopped_ || defaultsOnly_) return false;
  if (storage_.ExchangeBinary(name, data, size, save_)) return true;
  if (!tolerant_) {
    stopped_ = true;
    ok_ = false;
  } else if (save_) {
    ok_ = false;
  }
  return false;
}

}  // namespace Stelvor
