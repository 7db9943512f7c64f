// One production run of the manufacturing station on the module at its port: the profile,
// the software version (upgraded when the profile's is newer), a restart, the self-test
// count, the profile's configuration, the performance test at the profile's points and
// the judgement of the self-test record with the performance result merged in. It runs on
// the station's worker; its rows and log lines go to the station, and it waits for the
// instrument through the data object. A failure that ends the run is thrown as a
// ManufacturingFailure carrying the text to log.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "comm/instrument_files.h"
#include "tools/manufacturing_profile.h"
#include "tools/manufacturing_station.h"

class ManufacturingFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the station got from one performance reading.
struct PerformanceReading {
  double signalStrength = -1;  // or a code: -1 A/D below minimum, -2 offset, -3 fatal
  std::uint32_t moduleStatus = 0;
};

// The A/D figure of a capture: per channel the smaller of its largest sample and its
// negated smallest over the first `count` samples, and of the two channels the smaller;
// nothing when a channel is missing or shorter than `count`.
std::optional<int> A2dFigure(std::span<const std::int16_t> upstream,
                             std::span<const std::int16_t> downstream, int count);

// The SysAux file (instrument file 4, version 2, 40 bytes) of a performance point: the
// mode code, RxGain, RxDelay and the low byte of TxSignalDivisor, marked temporary; or,
// without a point, all zero and permanent.
std::array<std::uint8_t, kSysAuxConfigFile.bytes> SysAuxPayload(const PerformancePoint* point);

// The self-test record with the performance result merged in: flags 0x4000, the signal
// strength, the point's minimum as the limit, bit 0 of the performance flags and the
// module status.
void MergePerformanceResult(std::span<std::uint8_t> record, const PerformanceReading& reading,
                            const PerformancePoint& point);

class ManufacturingRun {
 public:
  // The tries of a command "sent with retries" and the pauses the run keeps.
  static constexpr int kSendTries = 5;
  static constexpr int kSendAttempts = 5;
  static constexpr int kCommandTimeoutMs = 2000;
  static constexpr int kPollTimeoutMs = 2000;
  static constexpr int kPointAttempts = 5;
  static constexpr std::uint32_t kPointPauseMs = 200;
  static constexpr int kSelfTestRetests = 3;

  explicit ManufacturingRun(ManufacturingStation& station) : station_(station) {}

  // The whole sequence; kPassed or kFailed. Throws ManufacturingFailure.
  StationState Execute();

  // Up to kSendTries tries of the command, each with kSendAttempts attempts; true at the
  // first answer.
  bool SendWithRetries(std::uint16_t command, std::uint32_t argument);
  // Polls until the module answers while the station runs (or is ready): succeeds for
  // the stored module, stores the first one seen, fails the run for another one.
  bool WaitForModule();

 private:
  void UpgradeSoftware(const ManufacturingProfile& profile);
  // False when the configuration step ended the run (result failed).
  bool DownloadConfiguration(const ManufacturingProfile& profile);
  void TestPerformance(const ManufacturingProfile& profile);
  bool TestPoint(const PerformancePoint& point);
  void WriteSysAux(const PerformancePoint* point);
  void JudgeSelfTest(const ManufacturingProfile& profile);
  void Log(const std::string& line) { station_.Log(line); }
  void Fail() { result_ = StationState::kFailed; }

  ManufacturingStation& station_;
  StationState result_ = StationState::kPassed;
  // No reading taken yet: a code that fails every judgement.
  PerformanceReading last_;
  const PerformancePoint* lastPoint_ = nullptr;
};
