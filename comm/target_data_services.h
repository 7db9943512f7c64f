// What the instrument data object asks of parts of the program that live outside the
// communication layer: the run-data logger, which is fed from the worker's replies, and
// the manufacturing tools, whose open dialog silences the firmware prompt. Those parts
// install their implementation; until then a default that does nothing stands in, so the
// data object works without them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "toolkit/service_slot.h"

class UnitInfo;

class ITargetDataServices {
 public:
  virtual ~ITargetDataServices() = default;

  // True while a manufacturing dialog is open (by default: the process-wide flag below).
  virtual bool IsManufacturingDialogOpen();
  // After every reply that carries file 0: its 48-byte run-time payload, for the unit the
  // data object holds. Called on the communication worker thread.
  virtual void LogRunData(const UnitInfo& /*unit*/, std::span<const std::uint8_t> /*runTimeData*/) {
  }
  // The values of every history reply that is stored. Worker thread.
  virtual void AppendHighSpeedSamples(const UnitInfo& /*unit*/, std::span<const float> /*values*/) {
  }
};

// Installs the process-wide services (empty restores the default); returns the previous.
std::shared_ptr<ITargetDataServices> SetTargetDataServices(
    std::shared_ptr<ITargetDataServices> services);
// The installed services, or the default; never null.
std::shared_ptr<ITargetDataServices> GetTargetDataServices();

// The process-wide "a manufacturing dialog exists" flag: the dialog sets it while it lives.
void SetManufacturingDialogOpen(bool open);

using TargetDataServicesScope = ServiceScope<ITargetDataServices, &SetTargetDataServices>;
