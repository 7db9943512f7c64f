/*
 * Keeps one 32-bit value in the current user's registry hive, with a process-wide copy behind a
 * mutex so that cached reads skip the registry.
 */
#include "toolkit/hidden_features.h"

#include <mutex>

#include "platform/registry.h"

using namespace platform;

namespace {

constexpr const char* kKey = "Software\\Lumaric\\QuorinLink";
constexpr const char* kValue = "HiddenFeatures";

struct HiddenFeaturesCache {
  std::mutex mutex;
  std::uint32_t value = 0;
  // Means that a read was tried or a write succeeded, not that the registry held a value.
  bool read = false;
};

HiddenFeaturesCache& Cache() {
  static HiddenFeaturesCache cache;
  return cache;
}

}  // namespace

std::uint32_t GetHiddenFeatures(HiddenFeaturesRead read) {
  HiddenFeaturesCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (cache.read && read == HiddenFeaturesRead::kCached) return cache.value;
  // Set before the result is known: after a failed read, cached calls return the value held so
  // far, 0 at first, without trying again.
  cache.read = true;
  DWORD stored = 0;
  if (RegGetDword(HKEY_CURRENT_USER, kKey, kValue, &stored) == ERROR_SUCCESS) cache.value = stored;
  return cache.value;
}

bool SetHiddenFeatures(std::uint32_t value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, REG_OPTION_NON_VOLATILE, KEY_WRITE, &key) !=
      ERROR_SUCCESS)
    return false;
  // REG_DWORD data is little-endian: 0x12345678 is stored as 78 56 34 12.
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  const bool written = RegSetValueEx(key, kValue, REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!written) return false;
  // Reached only after a successful write, so a failed one leaves the cache unchanged.
  HiddenFeaturesCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.value = value;
  cache.read = true;
  return true;
}
