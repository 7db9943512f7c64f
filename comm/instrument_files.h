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

namespace sys_aux_config {                                    // file 4, version 2
inline constexpr std::size_t kFlags = 0;                      // u16, see the bit below
inline constexpr std::size_t kRxGain = 2;                     // u16
inline constexpr std::size_t kRxDelay = 4;                    // u16
inline constexpr std::size_t kTxSignalDivisor = 6;            // u16: bits 0-7 fine, 8-15 coarse
inline constexpr std::size_t kTravelTimeOffset = 12;          // f32
inline constexpr std::size_t kDeltaTZeroOffset = 16;          // f32
inline constexpr std::size_t kDeltaTAutoZeroOffset = 20;      // f32, added to the one above
inline constexpr std::uint16_t kFlagOutputOverride = 0x2000;  // the program drives the output
inline constexpr std::size_t kSetpointValue = 36;             // f32, the PID set point
}  // namespace sys_aux_config

namespace sys_aux_config_v1 {                   // file 4, version 1: the first generation's output
inline constexpr std::size_t kOutputMode = 40;  // u16: bit 0 test, bits 2-7 range index
inline constexpr std::size_t kOutputMinimum = 42;        // u16; 0 in the frequency test
inline constexpr std::size_t kOutputMaximum = 44;        // u16; the frequency test's period
inline constexpr std::size_t kOutputTestValue = 46;      // u16; the frequency test's high time
inline constexpr std::uint16_t kOutputTestBit = 0x0001;  // in kOutputMode
}  // namespace sys_aux_config_v1

namespace sys_config {                          // file 6
inline constexpr std::size_t kFlowUnit = 8;     // text, zero-ended within kUnitTextBytes
inline constexpr std::size_t kHistKind = 78;    // u16, display-quantity code of the history
inline constexpr std::size_t kHistPeriod = 80;  // u16, ms per history sample
inline constexpr std::size_t kTotalUnit = 82;   // text, zero-ended within kUnitTextBytes
inline constexpr std::size_t kUnitTextBytes = 20;
inline constexpr std::size_t kMaxFlow = 36;        // f32, "FlowMax"
inline constexpr std::size_t kLowFlowCutoff = 40;  // f32, "FlowLowFlowCutoff"
inline constexpr std::size_t kFlags = 0;           // u16, see the bit below
inline constexpr std::uint16_t kFlagMassFlow = 0x0002;
inline constexpr std::size_t kCoarseSamplingRate = 4;      // u16
inline constexpr std::size_t kFineSamplingRate = 6;        // u16
inline constexpr std::size_t kFlowUnitFactor = 28;         // f32, "FlowCoefficient"
inline constexpr std::size_t kMinFlow = 32;                // f32, "FlowMin"
inline constexpr std::size_t kLowSignalCutoff = 44;        // f32
inline constexpr std::size_t kSubstituteFlow = 48;         // f32
inline constexpr std::size_t kLowSignalTimeout = 52;       // u16
inline constexpr std::size_t kPrefilterAverageTime = 54;   // u16
inline constexpr std::size_t kTravelTimeMin = 58;          // i16, "RxDelayMin"
inline constexpr std::size_t kTravelTimeMax = 60;          // i16, "RxDelayMax"
inline constexpr std::size_t kDeltaTimeLow = 62;           // i16
inline constexpr std::size_t kDeltaTimeHigh = 64;          // i16
inline constexpr std::size_t kDamping = 66;                // u16, "Filter"
inline constexpr std::size_t kFilterSensitivity = 68;      // u16
inline constexpr std::size_t kFilterHysteresis = 70;       // u16
inline constexpr std::size_t kFilterMinHysteresis = 72;    // u16
inline constexpr std::size_t kBadDataRejection = 74;       // u16
inline constexpr std::size_t kTimeDomainFilter = 76;       // u16
inline constexpr std::size_t kTotalizerRatio = 104;        // f32, "TotalCoefficient"
inline constexpr std::size_t kPipeRoughnessIn = 108;       // f32
inline constexpr std::size_t kInsideDiameterIn = 112;      // f32
inline constexpr std::size_t kFluidViscosityCp = 120;      // f32
inline constexpr std::size_t kFluidSpecificGravity = 124;  // f32
inline constexpr std::size_t kPathTraverses = 128;         // u16, "TransducerMount"
inline constexpr std::size_t kVelocityCoefficient = 132;   // f32
inline constexpr std::size_t kVelocityScale = 136;         // f32
inline constexpr std::size_t kDeltaTimeOffset = 140;       // f32
inline constexpr std::size_t kNominalTravelTime = 144;     // f32
inline constexpr std::size_t kPathLengthIn = 148;          // f32, "TransducerSpacing"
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
inline constexpr std::size_t kOutputFilterTime = 0;   // u16
inline constexpr std::size_t kAnalogOutMode = 4;      // u16, later firmware
inline constexpr std::size_t kAnalogOutMinFlow = 8;   // f32, later firmware
inline constexpr std::size_t kAnalogOutMaxFlow = 12;  // f32
inline constexpr std::size_t kFreqOutMinHz = 16;      // i16
inline constexpr std::size_t kFreqOutMaxHz = 18;      // i16
inline constexpr std::size_t kDisplayFlags = 44;      // u16
inline constexpr std::size_t kDisplayDwellTime = 46;  // u16
}  // namespace sys_output

namespace sys_param {                            // file 10
inline constexpr std::size_t kRxBufferSize = 2;  // u16, samples of a received waveform
inline constexpr std::size_t kFlags = 0;         // u16, see the bit below
inline constexpr std::uint16_t kFlagNothingDisplayed = 0x0020;  // "LCD Disabled"
inline constexpr std::size_t kTransducerType = 4;               // u16, 0 fixed, 1 clamp-on
inline constexpr std::size_t kPinTimeout = 16;                  // u16, s
}  // namespace sys_param

// File 5: the instrument's two serial ports.
namespace sys_aux_param {
inline constexpr std::size_t kPortAConfig = 2;      // u16: bits 0-7 address, 8-11 baud rate
inline constexpr std::size_t kPortATurnaround = 4;  // u16, ms
inline constexpr std::size_t kPortBConfig = 6;      // u16, as port A
inline constexpr std::size_t kPortBTurnaround = 8;  // u16, ms
}  // namespace sys_aux_param

// File 9: the set-up record of the configuration plug-in that set the instrument up, then
// bytes the instrument keeps for it.
namespace user_data {
inline constexpr std::size_t kOwnerId = 0;             // GUID of the plug-in
inline constexpr std::size_t kRecordState = 16;        // u32
inline constexpr std::size_t kRecordSize = 20;         // u32
inline constexpr std::size_t kUnitSystem = 24;         // u16
inline constexpr std::size_t kTransducerTypeId = 26;   // u32
inline constexpr std::size_t kMountTraverses = 30;     // u8
inline constexpr std::size_t kFrequencyKhz = 31;       // u32
inline constexpr std::size_t kPipeRoughness = 35;      // unit code u32, value f32
inline constexpr std::size_t kTransducerSpacing = 43;  // unit code u32, value f32
inline constexpr std::size_t kInsideDiameter = 51;     // unit code u32, value f32
inline constexpr std::size_t kFluidTypeId = 59;        // u16
inline constexpr std::size_t kFluidSoundSpeed = 61;    // unit code u32, value f32
inline constexpr std::size_t kFluidViscosity = 69;     // unit code u32, value f32
inline constexpr std::size_t kSpecificGravity = 85;    // f64
inline constexpr std::size_t kFlowUnit = 93;           // u32, unit code
inline constexpr std::size_t kTotalizerUnit = 97;      // u32, unit code
inline constexpr std::uint32_t kRecordBytes = 101;     // the plug-in's part of the file
}  // namespace user_data

namespace linear_table {                        // file 11
inline constexpr std::size_t kUnitName = 0;     // text, zero-ended within kUnitNameBytes
inline constexpr std::size_t kPointCount = 64;  // u16
inline constexpr std::size_t kUnitNameBytes = kPointCount;
inline constexpr std::size_t kTravelTime = 68;  // f32, us
inline constexpr std::size_t kUnitFactor = 72;  // f32, the flow unit's coefficient
inline constexpr std::size_t kPoints = 76;      // points of kPointBytes
inline constexpr std::size_t kPointBytes = 8;
inline constexpr std::size_t kPointDeltaT = 0;    // f32, within a point
inline constexpr std::size_t kPointFlowRate = 4;  // f32, within a point
}  // namespace linear_table

// File 12: a tag, the coarse and the fine burst's parameter blocks, the sample counts and
// the samples, coarse then fine.
namespace tx_waveform {
inline constexpr std::uint16_t kTagValue = 0x31C2;
inline constexpr std::size_t kTag = 0;  // u16, kTagValue in a record the editor made
inline constexpr std::size_t kParamsBytes = 30;
inline constexpr std::size_t kCoarseParams = 2;                           // a parameter block
inline constexpr std::size_t kFineParams = kCoarseParams + kParamsBytes;  // a parameter block
inline constexpr std::size_t kHeaderBytes = kFineParams + kParamsBytes;
inline constexpr std::size_t kCoarseCount = 64;  // u16, coarse samples
inline constexpr std::size_t kFineCount = 66;    // u16, fine samples
inline constexpr std::size_t kSamples = 68;      // i16 each
// Within a parameter block.
inline constexpr std::size_t kParamSource = 0;           // u8, 0 synthesised, 1 imported
inline constexpr std::size_t kParamDuration = 1;         // u8, us
inline constexpr std::size_t kParamFrequency = 2;        // i16, kHz
inline constexpr std::size_t kParamModulation = 4;       // u8
inline constexpr std::size_t kParamEnvelope = 5;         // u8
inline constexpr std::size_t kParamModulationValue = 6;  // f32
inline constexpr std::size_t kParamEnvelopeValues = 10;  // 3 x f32
}  // namespace tx_waveform

namespace rx_reference {                         // file 13
inline constexpr std::size_t kCaptureWord = 4;   // u16
inline constexpr std::size_t kCount = 6;         // u16, samples
inline constexpr std::size_t kSamples = 8;       // i16 each
inline constexpr std::size_t kTrailerBytes = 2;  // zero, after the samples
inline constexpr std::size_t kEmptyBytes = 12;   // the all-zero payload sent without a capture
}  // namespace rx_reference

namespace setpoint_schedule {               // file 14
inline constexpr std::size_t kFlags = 6;    // u16, bit 0: the schedule runs
inline constexpr std::size_t kWindows = 8;  // windows of kWindowBytes, up to a duration of 0
inline constexpr std::size_t kWindowBytes = 12;
inline constexpr std::size_t kWindowStart = 0;     // u16, minutes after local midnight
inline constexpr std::size_t kWindowDuration = 2;  // u16, seconds
inline constexpr std::size_t kWindowSetpoint = 4;  // f64, in engineering units
// Manual windows (a duration, no start) follow the automatic ones.
inline constexpr std::size_t kManualWindows = 128;
inline constexpr std::size_t kManualDuration = 0;  // u16, seconds, within a manual window
inline constexpr std::size_t kWindowCount = 10;    // of each kind
inline constexpr std::size_t kBytes = kManualWindows + kWindowCount * kWindowBytes;
}  // namespace setpoint_schedule

namespace calc_data {  // file 15: a chain of blocks (comm/calc_data_chain.h)
inline constexpr std::size_t kBlockLength = 0;  // u16, in words, the header included; 0 ends
inline constexpr std::size_t kBlockType = 2;    // u16
inline constexpr std::size_t kBlockHeaderBytes = 4;
inline constexpr std::size_t kChainEndBytes = 4;  // the zero words that end the chain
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
inline constexpr std::size_t kPidControlOffset = 32;   // i16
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

namespace hrdwr_cfg {                             // file 19, version 2
inline constexpr std::size_t kAuxInMinimum = 0;   // i16, A/D counts
inline constexpr std::size_t kAuxZeroClamp = 2;   // u16
inline constexpr std::size_t kAuxInMaximum = 4;   // i16, A/D counts
inline constexpr std::size_t kPwmOutput = 12;     // an output entry
inline constexpr std::size_t kDacOutput = 20;     // an output entry
inline constexpr std::size_t kOutputMode = 0;     // u16, within an entry
inline constexpr std::size_t kOutputMinimum = 2;  // i16, within an entry
inline constexpr std::size_t kOutputMaximum = 4;  // i16, within an entry
}  // namespace hrdwr_cfg

// --- keyed blocks ----------------------------------------------------------------------------

namespace max_total_block {  // keyed block 1
inline constexpr std::uint16_t kKey = 1;
inline constexpr std::size_t kBytes = 24;
inline constexpr std::size_t kAdOffset = 0;    // i16, A/D offset
inline constexpr std::size_t kIndexCount = 4;  // i32
inline constexpr std::size_t kIndex = 8;       // f32, n-index
inline constexpr std::size_t kSequence = 14;   // u16
inline constexpr std::size_t kMaxTotal = 16;   // i32
inline constexpr std::size_t kSetpoint = 20;   // f32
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
