// The property database of the fixed-transducer plug-in: transducers, pipes, liners and
// fluids that the pages offer, read once per process from "QuorinHmiData.db" beside the
// plug-in library (SQLite, opened read-only) into caches keyed by id. Nothing writes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

inline constexpr char kPropertyDatabaseFile[] = "QuorinHmiData.db";

namespace CfgDb {

struct CXdcrPropertiesAccessor {
  std::int32_t TransducerID = 0;
  std::string TransducerName;
  std::string TransducerAbbrvName;
  double TransducerCorrCoef = 0;
  double TransducerSoundSpeed = 0;
  double TransducerAngle = 0;
  double TransducerOffset = 0;
  double TransducerTravelTime = 0;
};

struct CXdcrFixedPropertiesAccessor {
  std::int32_t TransducerID = 0;
  std::string TransducerName;
  std::string TransducerAbbrvName;
  std::int32_t TransducerMount = 0;  // traverses: 0 I, 1 Z, 2 V, 4 W
  double TransducerCorrCoef = 0;
  double TransducerSpacing = 0;       // inches
  double TransducerPipeDiameter = 0;  // inches
  double TransducerTravelTime = 0;
};

struct CPipePropertiesAccessor {
  std::int32_t PipeID = 0;
  std::string PipeName;
  std::string PipeAbbrvName;
  double PipeSoundSpeed = 0;
  double PipeRoughness = 0;
};

struct CLinerPropertiesAccessor {
  std::int32_t LinerID = 0;
  std::string LinerName;
  std::string LinerAbbrvName;
  double LinerSoundSpeed = 0;
  double LinerRoughness = 0;
};

struct CFluidPropertiesAccessor {
  std::int32_t FluidID = 0;
  std::string FluidName;
  std::string FluidAbbrvName;
  double FluidSoundSpeed = 0;    // feet per second
  double FluidAbsViscosity = 0;  // centipoise
  double FluidHeatCapacity = 0;
  double FluidSpecGravity = 0;
};

}  // namespace CfgDb

// The database beside the plug-in library.
std::filesystem::path PropertyDatabasePath();

// One (text, item data) entry of a combo box the pages fill from the caches.
using PropertyChoice = std::pair<std::string, std::int32_t>;

class CPropertyDatabase {
 public:
  // The database at `path`; empty: PropertyDatabasePath().
  explicit CPropertyDatabase(std::filesystem::path path = {});

  // Loads the caches on the first successful call and never again. A database that
  // cannot be opened throws IdException 18053 and leaves the caches unloaded, so the next
  // call tries again; a table that is missing or unreadable leaves its cache empty.
  void EnsureLoaded();
  bool IsLoaded() const;
  // Reads `path` instead, when the caches are not loaded yet.
  void UseFile(std::filesystem::path path);

  // Fixed transducers in id order, then "Custom" (item data 1).
  std::vector<PropertyChoice> FixedTransducerChoices() const;
  // The other transducer table in id order, no extra entry.
  std::vector<PropertyChoice> TransducerChoices() const;
  // Fluids in id order, then "Other" (item data 1).
  std::vector<PropertyChoice> FluidChoices() const;
  // Mount choices: "I" 0 (withInline), "Z" 1, "V" 2, "W" 4.
  static std::vector<PropertyChoice> MountChoices(bool withInline);

  bool FindFixedTransducer(std::int32_t id, CfgDb::CXdcrFixedPropertiesAccessor& out) const;
  bool FindFluid(std::int32_t id, CfgDb::CFluidPropertiesAccessor& out) const;

  std::size_t PipeCount() const;
  std::size_t LinerCount() const;

 private:
  std::filesystem::path path_;
  mutable std::mutex mutex_;
  bool loaded_ = false;
  std::map<std::int32_t, CfgDb::CXdcrPropertiesAccessor> transducers_;
  std::map<std::int32_t, CfgDb::CXdcrFixedPropertiesAccessor> fixedTransducers_;
  std::map<std::int32_t, CfgDb::CPipePropertiesAccessor> pipes_;
  std::map<std::int32_t, CfgDb::CLinerPropertiesAccessor> liners_;
  std::map<std::int32_t, CfgDb::CFluidPropertiesAccessor> fluids_;
};

// The caches every editor of the process uses.
CPropertyDatabase& ProcessPropertyDatabase();
