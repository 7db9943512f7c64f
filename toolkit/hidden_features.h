// The "HiddenFeatures" switch word (REG_DWORD under HKEY_CURRENT_USER
// "Software\Lumaric\QuorinLink"): a non-zero low word unhides extra diagnostics fields and
// plug-in modes. Read once and cached for the run.
#pragma once

#include <cstdint>

enum class HiddenFeaturesRead { kCached, kRefresh };
// The cached word (0 until read). Reads the registry on the first call or with kRefresh;
// a missing key or value keeps the cached word. Callers mask it with 0xFFFF.
std::uint32_t GetHiddenFeatures(HiddenFeaturesRead read = HiddenFeaturesRead::kCached);
// Writes the word (creating the key) and caches it; false when the write failed.
bool SetHiddenFeatures(std::uint32_t value);
