// The catalogue of the instrument's files: for each file the program knows, its id, its
// name in the file lists, the payload version this program writes and the payload size it
// reads and writes by default, and the payload offsets of the fields the program itself
// reads. Everything that names a file or one of its fields (the data object, the file
// manager, the views, the simulator's factory files) takes it from here.
//
// All fields are little-endian; "f32" is an IEEE single, "u16"/"i16"/"u32"/"i32" integers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct InstrumentFile {
  int id;
  const char* name;
  int version;        // the payload version this program speaks
  std::size_t bytes;  // the default payload size; 0 where the length varies
};

inline constexpr InstrumentFile kRunTimeDataFile{0, "RunTimeData", 1, 48};
inline constexpr InstrumentFile kAuxDataFile{1, "AuxData", 1, 60};
inline constexpr InstrumentFile kMfcTestDataFile{3, "Mfc. Test Data", 1, 152};
inline constexpr InstrumentFile kSysAuxConfigFile{4, "SysAuxConfig", 2, 40};
// The first-generation layout of file 4, with the hardware words of file 19 inside.
inline constexpr InstrumentFile kSysAuxConfigV1File{4, "SysAuxConfig", 1, 60};
inline constexpr InstrumentFile kSysAuxParamFile{5, "SysAuxParam", 1, 22};
inline constexpr InstrumentFile kSysConfigFile{6, "SysConfig", 1, 160};
inline constexpr InstrumentFile kSysOutputFile{7, "SysOutput", 1, 52};
inline constexpr InstrumentFile kUserData1File{9, "UserData1", 1, 256};
inline constexpr InstrumentFile kSysParamFile{10, "SysParam", 1, 56};
inline constexpr InstrumentFile kLinearTableFile{11, "LinearTable", 1, 84};
inline constexpr InstrumentFile kTransmitWaveformFile{12, "TransmitWaveform", 1, 0};
inline constexpr InstrumentFile kRxRefWaveformFile{13, "RxRefWaveform", 1, 0};
// The set-point schedule; it has no entry in the file lists.
inline constexpr InstrumentFile kScheduleFile{14, nullptr, 1, 0};
inline constexpr InstrumentFile kCalcDataFile{15, "CalcData", 2, 2};
inline constexpr InstrumentFile kKavixCfgFile{18, "KavixCfg", 1, 288};
inline constexpr InstrumentFile kHrdwrCfgFile{19, "HrdwrCfg", 2, 46};

// Files below this id hold run-time and factory data: the polling plan reads them itself,
// and a download of a configuration never writes them.
inline constexpr int kFirstConfigurationFileId = kSysAuxConfigFile.id;

// The files the file lists name, in the order they are searched.
inline constexpr std::array<InstrumentFile, 15> kNamedInstrumentFiles{
    kRunTimeDataFile,      kAuxDataFile,       kMfcTestDataFile, kSysConfigFile, kSysAuxConfigFile,
    kSysAuxParamFile,      kUserData1File,     kSysParamFile,    kSysOutputFile, kLinearTableFile,
    kTransmitWaveformFile, kRxRefWaveformFile, kCalcDataFile,    kHrdwrCfgFile,  kKavixCfgFile,
};

// The named entry of a file id, or null.
const InstrumentFile* FindInstrumentFile(int fileId);

// --- the fields the program reads ------------------------------------------------------------

namespace run_time_data {                           // file 0
inline constexpr std::size_t kDeltaT = 0;           // f32
inline constexpr std::size_t kFilteredDeltaT = 4;   // f32, ns
inline constexpr std::size_t kFlowRate = 8;         // f32, in the instrument's flow unit
inline constexpr std::size_t kSignalStrength = 12;  // f32, %
inline constexpr std::size_t kTotal = 16;           // i32, in 10^-n of the total unit
inline constexpr std::size_t kVelocity = 28;        // f32, ft/s
inline constexpr std::size_t kTravelTime = 32;      // f32, us
inline constexpr std::size_t kSoundSpeed = 36;      // f32, ft/s
inline constexpr std::size_t kStatusWord = 44;      // u32, the instrument's status bits
}  // namespace run_time_data

namespace aux_data {                                      // file 1
inline constexpr std::size_t kOperationTime = 0;          // u32, seconds
inline constexpr std::size_t kCoarseGain = 6;             // u16, low byte and high byte
inline constexpr std::size_t kFineGain = 8;               // u16
inline constexpr std::size_t kCoarseDeltaT = 10;          // i16
inline constexpr std::size_t kCalcPeriod = 14;            // u16, us per calculation
inline constexpr std::size_t kFilterCoefficient = 16;     // u16
inline constexpr std::size_t kAuxInput = 18;              // u16
inline constexpr std::size_t kCoarseSignalStrength = 20;  // f32, %
inline constexpr std::size_t kFineSignalStrength = 24;    // f32, %
inline constexpr std::size_t kReynoldsNumber = 40;        // f32
inline constexpr std::size_t kReynoldsCoefficient = 44;   // f32
inline constexpr std::size_t kSnellAngle = 52;            // f32
inline constexpr std::size_t kAutoZero = 56;              // f32, ns
}  // namespace aux_data

namespace mfc_test_data {                             // file 3
inline constexpr std::size_t kSelfTestCount = 0;      // u16, self tests run
inline constexpr std::size_t kSelfTestResult = 2;     // u16, 1 = passed
inline constexpr std::size_t kFlags = 4;              // u16, see the bits below
inline constexpr std::size_t kPinPatterns = 6;        // 4 x u16, levels read back per pattern
inline constexpr std::size_t kLoopbacks = 14;         // 4 x u16, A/D counts of Pwm1-4
inline constexpr std::size_t kSignalStrength = 24;    // f32, or a code -1, -2, -3
inline constexpr std::size_t kLimit = 28;             // f32, >= 0 minimum, < 0 negated maximum
inline constexpr std::size_t kPerformanceFlags = 32;  // u32
inline constexpr std::size_t kModuleStatus = 36;      // u32
inline constexpr std::uint16_t kOtpFailed = 0x0001;
inline constexpr std::uint16_t kSerialFailed = 0x0002;
inline constexpr std::uint16_t kSerialMismatch = 0x0004;
inline constexpr std::uint16_t kExtendedResults = 0x1000;
inline constexpr std::uint16_t kPerformanceResult = 0x4000;
}  // namespace mfc_test_data

namespace sys_aux_config {                                // file 4, version 2
inline constexpr std::size_t kTravelTimeOffset = 12;      // f32
inline constexpr std::size_t kDeltaTZeroOffset = 16;      // f32
inline constexpr std::size_t kDeltaTAutoZeroOffset = 20;  // f32, added to the one above
}  // namespace sys_aux_config

namespace sys_aux_config_v1 {                   // file 4, version 1: the first generation's output
inline constexpr std::size_t kOutputMode = 40;  // u16: bit 0 test, bits 2-7 range index
inline constexpr std::size_t kOutputMinimum = 42;    // u16; 0 in the frequency test
inline constexpr std::size_t kOutputMaximum = 44;    // u16; the frequency test's period
inline constexpr std::size_t kOutputTestValue = 46;  // u16; the frequency test's high time
}  // namespace sys_aux_config_v1

namespace sys_config {                          // file 6
inline constexpr std::size_t kFlowUnit = 8;     // text, zero-ended within kUnitTextBytes
inline constexpr std::size_t kHistKind = 78;    // u16, display-quantity code of the history
inline constexpr std::size_t kHistPeriod = 80;  // u16, ms per history sample
inline constexpr std::size_t kTotalUnit = 82;   // text, zero-ended within kUnitTextBytes
inline constexpr std::size_t kUnitTextBytes = 20;
inline constexpr std::size_t kMaxFlow = 36;        // f32, "FlowMax"
inline constexpr std::size_t kLowFlowCutoff = 40;  // f32, "FlowLowFlowCutoff"
}  // namespace sys_config

namespace sys_output {  // file 7
// Firmware up to 2006.1103 keeps the set-point range here; the record must hold
// kSetpointRangeBytes for it.
inline constexpr std::size_t kSetpointLower = 4;  // f32
inline constexpr std::size_t kSetpointUpper = 8;  // f32
inline constexpr std::size_t kSetpointRangeBytes = 16;
inline constexpr std::size_t kDigitalOutputs = 20;  // two entries of kDigitalOutputBytes
inline constexpr std::size_t kDigitalOutputBytes = 12;
inline constexpr std::size_t kOutputMode = 0;         // u16, within an entry
inline constexpr std::size_t kOutputFirstLimit = 4;   // f32, within an entry
inline constexpr std::size_t kOutputSecondLimit = 8;  // f32, within an entry
}  // namespace sys_output

namespace setpoint_schedule {               // file 14
inline constexpr std::size_t kFlags = 6;    // u16, bit 0: the schedule runs
inline constexpr std::size_t kWindows = 8;  // windows of kWindowBytes, up to a duration of 0
inline constexpr std::size_t kWindowBytes = 12;
inline constexpr std::size_t kWindowStart = 0;     // u16, minutes after local midnight
inline constexpr std::size_t kWindowDuration = 2;  // u16, seconds
inline constexpr std::size_t kWindowSetpoint = 4;  // f64, in engineering units
}  // namespace setpoint_schedule

namespace calc_data {  // file 15: a chain of blocks (comm/calc_data_chain.h)
// The PID block (type 1); offsets from the block's start, its header included.
inline constexpr std::uint16_t kPidBlockType = 1;
inline constexpr std::size_t kPidBlockBytes = 36;
inline constexpr std::size_t kPidFlags = 4;            // u32, see the bits below
inline constexpr std::size_t kPidP = 8;                // f32
inline constexpr std::size_t kPidI = 12;               // f32
inline constexpr std::size_t kPidICorrection = 16;     // f32
inline constexpr std::size_t kPidD = 20;               // f32
inline constexpr std::size_t kPidSetpointUpper = 24;   // f32
inline constexpr std::size_t kPidSetpointLower = 28;   // f32
inline constexpr std::uint32_t kPidSourceMask = 0x3;   // set-point source
inline constexpr std::uint32_t kPidSourceProgram = 1;  // entered from this program
inline constexpr std::uint32_t kPidEnabled = 0x4;
}  // namespace calc_data

namespace kavix_cfg {                                // file 18
inline constexpr std::size_t kFlags = 0;             // u16, bit 0: Kavix enabled
inline constexpr std::size_t kLastRun = 4;           // f32, OLE date of the last run
inline constexpr std::size_t kPointCount = 24;       // u16, at most kMaxPoints
inline constexpr std::size_t kFirstOutputCode = 26;  // u16
inline constexpr std::size_t kFullScale = 28;        // f32
inline constexpr std::size_t kRelativeFlows = 32;    // u16 per point
inline constexpr std::size_t kMaxPoints = 128;
}  // namespace kavix_cfg

// --- keyed blocks ----------------------------------------------------------------------------

namespace max_total_block {  // keyed block 1
inline constexpr std::uint16_t kKey = 1;
inline constexpr std::size_t kBytes = 24;
inline constexpr std::size_t kSequence = 14;  // u16
inline constexpr std::size_t kMaxTotal = 16;  // i32
inline constexpr std::size_t kSetpoint = 20;  // f32
}  // namespace max_total_block

namespace pid_block {  // keyed block 2: the control loop's live values, f32 each
inline constexpr std::uint16_t kKey = 2;
inline constexpr std::size_t kBytes = 40;
inline constexpr std::size_t kSetpoint = 0;
inline constexpr std::size_t kFlowRate = 4;
inline constexpr std::size_t kError = 8;
inline constexpr std::size_t kOutputP = 12;
inline constexpr std::size_t kOutputI = 16;
inline constexpr std::size_t kOutputD = 20;
inline constexpr std::size_t kRawOutput = 24;
inline constexpr std::size_t kOutput = 28;
inline constexpr std::size_t kSaturationError = 32;  // raw output minus output
inline constexpr std::size_t kValueCount = 9;        // then 4 spare bytes
}  // namespace pid_block
