// String-table ids of the texts the status bar, the status dialog and the preferences show.
#pragma once

#include <cstdint>

enum StatusTextId : std::uint32_t {
  kTextStatusErrors = 18076,            // "Errors"
  kTextStatusTargetOk = 18243,          // "Target OK"
  kTextOptionsNotStored = 18296,        // "Unable to write data"
  kTextStatusWarnings = 18310,          // "Warnings"
  kTextStatusReady = 57345,             // "Ready"
  kTextSerialPane = 61320,              // "SN=%s"
  kTextVersionPane = 61321,             // "Ver=%04d.%04d"
  kTextVersionToolTip = 61322,          // "Version = %4d.%04d\r\nBiosVer = %s\r\nCompilerVer = %s"
  kTextKavixPane = 61323,               // "Kavix"
  kTextKavixEnabled = 61324,            // "Kavix is enabled for this sensor"
  kTextKavixLastRun = 61325,            // ".\nLast Initialization run on "
  kTextKavixNotInitialised = 61326,     // ". Not yet initialized.\nPlease run Kavix ..."
  kTextHighSpeedLogging = 61327,        // "HSL"
  kTextLogging = 61328,                 // "Log"
  kTextTagNoSysId = 61329,              // "<NoSysId>"
  kTextTagOtpCorrupted = 61330,         // "<OtpCorrupted>"
  kTextTagFatalError = 61331,           // "<FatalError>"
  kTextTagNoCalc = 61332,               // "<NoCalc>"
  kTextTagOldSoftware = 61333,          // "<Old Sftwr>"
  kTextProgramOptions = 61340,          // "Program Options"
  kTextHistDataBufSize = 61341,         // "Historical Data Buffer Size:"
  kTextExpertModeMenu = 61342,          // "Expert Mode Menu:"
  kTextProgramDataSharing = 61343,      // "Program Data Sharing :"
  kTextOptionsNextStart = 61344,        // "All these options will take effect on the next ..."
  kTextDataSharingNote = 61345,         // "When this feature is enabled, external programs\n..."
  kTextAdvancedProgramOptions = 61346,  // "Advanced Program Options"
  kTextPidDiagFiltered = 61347,         // "Display/Graph filtered flowrate in the PID Diag screen"
  kTextProgSetpoint = 61348,            // "Enable Programmable Setpoint"
  kTextEnableGrams = 61349,             // "Enable grams (will be equivalent to ml)"
  kTextOptionsAfterRestart = 61350,     // "The following options will take effect after a ..."
};
