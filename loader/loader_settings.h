// The loader's settings (one object per process), kept under the run mode's key:
// "Software\Lumaric\QuorinLoader" when a host lent its port, its "StdAloneApp" subkey when
// the loader runs alone. Loading and saving also hand the read-back value to the driver.
#pragma once

#include <cstdint>
#include <string>

namespace loader {

inline constexpr char kLoaderKey[] = "Software\\Lumaric\\QuorinLoader";
inline constexpr char kStandAloneKey[] = "Software\\Lumaric\\QuorinLoader\\StdAloneApp";
inline constexpr char kMruKey[] = "Software\\Lumaric\\QuorinLoader\\MRU";

struct CSysCfg {
  std::int32_t comPort = 1;
  std::int32_t baudRate = 38400;
  std::int32_t verify = 1;
  std::int32_t startTimeout = 800;  // ms, 100..5000; kept and edited, not used by a load
  std::int32_t readBack = 0;        // the "RS485" box
  // Erase time per sector in units of 10 ms ("PrgEraseTimeout"; the boot code's erase takes
  // up to 2 s a sector, so only a service setting shortens it).
  std::int32_t eraseTimeout = 200;
  std::uint32_t eraseMask = 0x3FFD;  // not stored
  std::int32_t noBootDownload = 0;   // not stored

  void Load();
  bool Save() const;
};

// The settings object, loaded on first use from the key of the run mode at that time.
CSysCfg& SysCfg();
// Forgets the loaded object (the next SysCfg() loads again), for a new run mode.
void ReloadSysCfg();

}  // namespace loader
