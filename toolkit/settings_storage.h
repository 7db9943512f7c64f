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

  // Every exchange writes the value when save is set and reads it otherwise, and returns
  // true on success. A failed read leaves the value as it was.

  // Text, stored as UTF-8 with its terminating zero. Loading reads at most up to the first
  // zero; a value longer than 1024 bytes takes a second read of the size the store reports.
  virtual bool Exchange(std::string_view name, std::u16string& value, bool save);
  virtual bool Exchange(std::string_view name, std::string& value, bool save);
  // A nested settings object in the sub-key "name".
  virtual bool ExchangeObject(std::string_view name, CSettings& object, bool save);
  virtual bool Exchange(std::string_view name, float& value, bool save);
  // 64-bit integers: 8 bytes of binary data.
  virtual bool Exchange(std::string_view name, std::int64_t& value, bool save);
  virtual bool Exchange(std::string_view name, std::uint64_t& value, bool save);
  // 8-, 16- and 32-bit integers through a 32-bit value; loading keeps the low bits.
  virtual bool Exchange(std::string_view name, std::uint8_t& value, bool save);
  virtual bool Exchange(std::string_view name, std::int8_t& value, bool save);
  virtual bool Exchange(std::string_view name, std::uint16_t& value, bool save);
  virtual bool Exchange(std::string_view name, std::int16_t& value, bool save);
  virtual bool Exchange(std::string_view name, std::uint32_t& value, bool save);
  virtual bool Exchange(std::string_view name, std::int32_t& value, bool save);

  // The primitives. While a value array is open (BeginValueArray to EndValueArray) they
  // act on the array's sub-key, so that items named by GetArrayItemName land there.
  bool ExchangeBinary(std::string_view name, void* data, std::size_t size, bool save);
  // buffer holds length bytes; loading sets length to the bytes stored, or on a buffer too
  // small fails and sets it to the size needed, on any other failure to 0.
  bool ExchangeString(std::string_view name, char* buffer, std::size_t& length, bool save);
  bool ExchangeDouble(std::string_view name, double& value, bool save);
  bool ExchangeBool(std::string_view name, bool& value, bool save);
  bool ExchangeDword(std::string_view name, std::uint32_t& value, bool save);
  bool ExchangeLong(std::string_view name, std::int32_t& value, bool save);

  // Object array "name": sub-key with "Count" and one sub-key per item named by its index.
  // Begin fails without a child storage or for a count of 0xFFFFFFFF (-1), and when a loaded
  // count is above kMaxArrayCount (count is then 0). Only one array is open at a time.
  bool BeginObjectArray(std::string_view name, std::uint32_t& count, bool save);
  bool ExchangeArrayObject(std::uint32_t index, CSettings& object, bool save);
  bool EndObjectArray(bool save);

  // Value array "name": sub-key with "Count" and the items "Item.0", "Item.1", ...
  bool BeginValueArray(std::string_view name, std::uint32_t& count, bool save);
  // "Item.<index>"; valid until the next call.
  std::string_view GetArrayItemName(std::uint32_t index);
  bool EndValueArray(bool save);

 protected:
  virtual bool DoExchangeBinary(std::string_view name, void* data, std::size_t size, bool save) = 0;
  virtual bool DoExchangeString(std::string_view name, char* buffer, std::size_t& length,
                                bool save) = 0;
  virtual bool DoExchangeDouble(std::string_view name, double& value, bool save) = 0;
  virtual bool DoExchangeBool(std::string_view name, bool& value, bool save) = 0;
  virtual bool DoExchangeDword(std::string_view name, std::uint32_t& value, bool save) = 0;
  virtual bool DoExchangeLong(std::string_view name, std::int32_t& value, bool save) = 0;

 private:
  template <typename T>
  bool ExchangeThrough32(std::string_view name, T& value, bool save);
  bool ReadArrayCount(std::uint32_t& count, bool save);
  bool CloseChild(bool save);

  std::unique_ptr<CSettingsStorage> child_;  // set between the begin and end of an array
  bool valueArrayOpen_ = false;
  char itemName_[16] = {};
};

}  // namespace Stelvor
