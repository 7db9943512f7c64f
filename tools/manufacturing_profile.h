// The manufacturing station's profile (".qmi"), an initialisation file read afresh at the
// start of every run: the part number, the software the module must carry, the
// configuration to download and the performance points to test.
//
//   [QuorinFeatures]      PartNumber (up to 259 characters, "N/A")
//   [QuorinSoftware]      File (beside the profile), BaudRate (19200), VerifyFlash (1)
//   [QuorinConfiguration] File (beside the profile; empty: none)
//   [PerformanceTest]     RxDelay, RxGain, TxSignalDivisor, ExpectedSigStrMin,
//                         ExpectedSigStrMax (lists of 16-bit numbers), A2dExpectedMin
//                         (list of 32-bit numbers); the six lists are of one length
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/quorin_software_loader.h"

// The mode code every performance point writes into the SysAux file.
constexpr std::uint16_t kPerformanceModeCode = 39;

struct PerformancePoint {
  std::uint16_t modeCode = kPerformanceModeCode;
  std::uint16_t rxDelay = 0;
  std::uint16_t rxGain = 0;
  std::uint16_t txSignalDivisor = 0;
  std::uint16_t expectedSigStrMin = 0;
  std::uint16_t expectedSigStrMax = 0;
  std::int32_t a2dExpectedMin = 0;
  bool operator==(const PerformancePoint&) const = default;
};

struct ManufacturingProfile {
  std::string partNumber = "N/A";
  // The upgrade request: the software file's full path, its baud rate, the verify flag,
  // and the configuration sector erased (always).
  SoftwareUpgradeOptions software;
  // Full path of the XML configuration to download; empty when the profile names none.
  std::string configurationFile;
  std::vector<PerformancePoint> points;
};

struct ManufacturingProfileRead {
  std::optional<ManufacturingProfile> profile;
  // Why there is none: the profile is missing or its lists disagree in length
  // (kInvalidProfileText), or a list holds a token that is no number of its kind.
  std::string error;
};

inline constexpr const char* kInvalidProfileText = "Invalid or missing Manufacturing Profile Data.";

// Reads the profile at `path`, which must name an existing file with its folder ("/", or
// "\" as in a profile path written on Windows).
ManufacturingProfileRead ReadManufacturingProfile(const std::string& path);

// The numbers of one list value as the profile holds it: cut at the first ';', split at
// spaces, commas, tabs and line feeds. Nothing, with the reason in `error`, when a token
// is no decimal number in [minimum, maximum].
std::optional<std::vector<std::int64_t>> ParseProfileList(const std::string& value,
                                                          std::int64_t minimum,
                                                          std::int64_t maximum,
                                                          std::string* error = nullptr);
