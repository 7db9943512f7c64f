// The texts the manufacturing station shows in its rows, its state field and its log, in
// one place.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "toolkit/printf_arguments.h"

namespace mfg_text {

// States (the state field and the Start button).
inline constexpr const char* kReady = "Ready";
// These are pointers, so == between one of them and another text compares addresses; compare the
// contents through std::string or std::string_view.
inline constexpr const char* kStopped = "Stopped";
inline constexpr const char* kTesting = "Testing...";
inline constexpr const char* kPass = "Pass";
inline constexpr const char* kFail = "Fail";
inline constexpr const char* kNotDone = "<Not Done>";
inline constexpr const char* kStart = "Start";
inline constexpr const char* kStop = "Stop";

// The sequence.
inline constexpr const char* kLoadingProfile = "Loading configuration file";
inline constexpr const char* kEstablishing = "Establishing communication with the module";
inline constexpr const char* kNoCommunication = "Unable to communicate with the module.";
inline constexpr const char* kPreparingUpgrade = "Preparing to upgrade software";
inline constexpr const char* kPortA = "Quorin ComPort A must be connected.";
inline constexpr const char* kInProgress = "in progress...";
inline constexpr const char* kBadSoftwareFile = "Invalid or missing software file";
inline constexpr const char* kSkippedSame = "Skipped (already loaded)";
inline constexpr const char* kSameVersion = "Same version - no need to upgrade";
inline constexpr const char* kFailed = "Failed";
inline constexpr const char* kUpgradeFailed = "Unable to upgrade software";
inline constexpr const char* kSkippedNewer = "Skipped (newer version already loaded)";
inline constexpr const char* kNewerVersion = "*** Newer version - no need to upgrade ***";
inline constexpr const char* kRestarting = "Restarting module";
inline constexpr const char* kRestartFailed = "Unable to restart quorin module";
// Carries its own asterisks, as do kNewerVersion, kPerformanceFailed and kNoSelfTest; passing one
// of them through kFramedError would frame it twice.
inline constexpr const char* kSelfTestFailed = "*** Self Test Failed ***";
// This text is a prefix of kLoadingProfile, so a search for it in the log finds both.
inline constexpr const char* kLoadingConfiguration = "Loading configuration";
inline constexpr const char* kDownloadingConfiguration = "Downloading configuration";
inline constexpr const char* kConfigLoadFailed = "Unable to load config file";
inline constexpr const char* kConfigDownloadFailed = "Unable to download config - try again";
inline constexpr const char* kRestartingQuorin = "Restarting Quorin Module";
inline constexpr const char* kNoConfiguration = "No configuration in qmi file";
inline constexpr const char* kTestingPerformance = "Testing performance";
inline constexpr const char* kTestingRow = "Testing";
// Takes one unsigned value, zero-padded to eight upper-case hex digits: 0x1A2B is shown as
// 00001A2B.
inline constexpr const char* kFatalError = "Fatal Error (%08X) reported by the module";
inline constexpr const char* kOffsetError = "Fail A/D Offset Error";
// Two integers, the measured minimum first and the expected value second; swapped arguments still
// fit the format, so nothing would flag the mix-up.
inline constexpr const char* kA2dTooLow = "Fail (A2d min value = %d, Expected %d)";
// Takes integer, integer, floating point, integer, integer. With 2, 4, 37.5, 30 and 45 the row
// reads Pass (Gain=2, TxDiv=4, SigStr=37.5, expected = 30-45).
inline constexpr const char* kPointPass = "Pass (Gain=%d, TxDiv=%d, SigStr=%.1f, expected = %d-%d)";
// Takes the same five arguments in the same order as kPointPass, so one argument list can serve
// both as long as their placeholders stay alike.
inline constexpr const char* kPointFail =
    "Fail (Gain=%d, TxDiv=%d, SigStr=%.1f, expected range = %d-%d)";
inline constexpr const char* kPerformanceFailed = "*** Performance test failed ***";
inline constexpr const char* kSavingSelfTest = "Saving self test information";
inline constexpr const char* kNoSelfTest = "*** No self test information ***";
// Whole seconds: %d needs an integer, so a floating-point duration has to be converted first.
inline constexpr const char* kTotalTime = "Total time = %d sec";
// The text to frame goes in for %s: kBadSoftwareFile becomes *** Invalid or missing software file
// ***.
inline constexpr const char* kFramedError = "*** %s ***";
inline constexpr const char* kNoSysAux = "Unable to create 'SysAux' file";
inline constexpr const char* kSysAuxNoData = "Unable to create 'SysAux' file - Invalid data";
inline constexpr const char* kModuleChanged =
    "Module changed in the middle of the manufacturing process";
inline constexpr const char* kCommOk = "Ok";
inline constexpr const char* kCommError = "ERROR";

// One of the formats above filled in (the format itself when the arguments do not fit it).
inline std::string Format(std::string_view format, std::initializer_list<FormatArgument> args) {
  // When FormatChecked yields nothing the raw format is returned, placeholders included, so the
  // row still says something but the caller is not told of the mismatch.
  return FormatChecked(format, args).value_or(std::string(format));
}

}  // namespace mfg_text
