// Where settings objects keep their values: one exchange per value type under a key, and
// child storages for nested objects and arrays. A storage only needs the primitives
// (binary, string, double, bool, 32-bit, child creation); every other exchange is built on
// them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Stelvor {

class CSettings;

// Which way an exchange goes: a save writes the value into the storage, a load reads it.
enum class SettingsDirection { kLoad, kSave };

class CSettingsStorage {
 public:
  // An array "Count" read from a store above this is treated as unreadable, so that a
  // damaged value never makes a caller allocate without bound.
  static constexpr std::uint32_t kMaxArrayCount = 65536;

  virtual ~CSettingsStorage();

  // A new storage for the sub-key "name" of the key open now; owned by the caller.
  virtual std::unique_ptr<CSettingsStorage> CreateChild(std::string_view name) = 0;
  virtual bool IsTolerant() const = 0;

  // Open and close the storage's key; the base has nothing to open.
  virtual bool BeginSave() { return true; }
  virtual bool EndSave() { return true; }
  virtual bool BeginLoad() { return true; }
  virtual bool EndLoad() { return true; }

  // Every exchange writes the value when saving and reads it when loading, and returns
  // true on success. A failed read leaves the value as it was.

  // Text, stored as UTF-8 with its terminating zero. Loading reads at most up to the first
  // zero; a value longer than 1024 bytes takes a second read of the size the store reports.
  virtual bool Exchange(std::string_view name, std::u16string& value, SettingsDirection direction);
  virtual bool Exchange(std::string_view name, std::string& value, SettingsDirection direction);
  // A nested settings object in the sub-key "name".
  virtual bool ExchangeObject(std::string_view name, CSettings& object,
                              SettingsDirection direction);
  virtual bool Exchange(std::string_view name, float& value, SettingsDirection direction);
  // 64-bit integers: 8 bytes of binary data.
  virtual bool Exchange(std::string_view name, std::int64_t& value, SettingsDirection direction);
  virtual bool Exchange(std::string_view name, std::uint64_t& value, SettingsDirection direction);
  // 8-, 16- and 32-bit integers through a 32-bit value; loading keeps the low bits.
  virtual bool Exchange(std::string_view name, std::uint8_t& value, SettingsDirection direction);
  virtual bool Exchange(std::string_view name, std::int8_t& value, SettingsDirection direction);
  virtual bool Exchange(std::string_view name, std::uint16_t& value, SettingsDirection direction);
  virtual bool Exchange(std::string_view name, std::int16_t& value, SettingsDirection direction);
  virtual bool Exchange(std::string_view name, std::uint32_t& value, SettingsDirection direction);
  virtual bool Exchange(std::string_view name, std::int32_t& value, SettingsDirection direction);

  // The primitives. While a value array is open (BeginValueArray to EndValueArray) they
  // act on the array's sub-key, so that items named by GetArrayItemName land there.
  bool ExchangeBinary(std::string_view name, void* data, std::size_t size,
                      SettingsDirection direction);
  // buffer holds length bytes; loading sets length to the bytes stored, or on a buffer too
  // small fails and sets it to the size needed, on any other failure to 0.
  bool ExchangeString(std::string_view name, char* buffer, std::size_t& length,
                      SettingsDirection direction);
  bool ExchangeDouble(std::string_view name, double& value, SettingsDirection direction);
  bool ExchangeBool(std::string_view name, bool& value, SettingsDirection direction);
  bool ExchangeDword(std::string_view name, std::uint32_t& value, SettingsDirection direction);
  bool ExchangeLong(std::string_view name, std::int32_t& value, SettingsDirection direction);

  // Object array "name": sub-key with "Count" and one sub-key per item named by its index.
  // Begin fails without a child storage or for a count of 0xFFFFFFFF (-1), and when a loaded
  // count is above kMaxArrayCount (count is then 0). Only one array is open at a time.
  bool BeginObjectArray(std::string_view name, std::uint32_t& count, SettingsDirection direction);
  bool ExchangeArrayObject(std::uint32_t index, CSettings& object, SettingsDirection direction);
  bool EndObjectArray(SettingsDirection direction);

  // Value array "name": sub-key with "Count" and the items "Item.0", "Item.1", ...
  bool BeginValueArray(std::string_view name, std::uint32_t& count, SettingsDirection direction);
  // "Item.<index>"; valid until the next call.
  std::string_view GetArrayItemName(std::uint32_t index);
  bool EndValueArray(SettingsDirection direction);

 protected:
  virtual bool DoExchangeBinary(std::string_view name, void* data, std::size_t size,
                                SettingsDirection direction) = 0;
  virtual bool DoExchangeString(std::string_view name, char* buffer, std::size_t& length,
                                SettingsDirection direction) = 0;
  virtual bool DoExchangeDouble(std::string_view name, double& value,
                                SettingsDirection direction) = 0;
  virtual bool DoExchangeBool(std::string_view name, bool& value, SettingsDirection direction) = 0;
  virtual bool DoExchangeDword(std::string_view name, std::uint32_t& value,
                               SettingsDirection direction) = 0;
  virtual bool DoExchangeLong(std::string_view name, std::int32_t& value,
                              SettingsDirection direction) = 0;

 private:
  template <typename T>
  bool ExchangeThrough32(std::string_view name, T& value, SettingsDirection direction);
  bool ReadArrayCount(std::uint32_t& count, SettingsDirection direction);
  bool CloseChild(SettingsDirection direction);

  std::unique_ptr<CSettingsStorage> child_;  // set between the begin and end of an array
  bool valueArrayOpen_ = false;
  char itemName_[16] = {};
};

}  // namespace Stelvor
