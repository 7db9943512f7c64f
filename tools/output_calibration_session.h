// What the output and aux input calibration wizards share for one run: the hardware
// configuration being edited (a private copy of file 19's payload, written into the
// instrument's files only when the operator finishes), the live output and aux input
// registers, and the two averagers of aux input readings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "comm/register_block.h"
#include "tools/output_calibration.h"

class CTargetDataMgr;
class UnitInfo;

// Which wizard a calibration command gets for the instrument at hand.
enum class CalibrationWizardChoice {
  kNoCommunication,  // no valid unit information: no wizard
  kFirstGeneration,  // the instrument keeps its calibration in file 4
  kDacNotAvailable,  // DAC calibration before firmware 2008.1122
  kRun,
};
CalibrationWizardChoice ChooseCalibrationWizard(CalibrationKind kind, const UnitInfo& unit);

class OutputCalibrationSession {
 public:
  static constexpr int kItemTimeoutMs = 1000;
  static constexpr int kItemAttempts = 3;
  static constexpr std::uint16_t kAuxInputRegister = 10;

  OutputCalibrationSession(CTargetDataMgr& data, CalibrationKind kind);
  ~OutputCalibrationSession();  // polling back as it was
  OutputCalibrationSession(const OutputCalibrationSession&) = delete;
  OutputCalibrationSession& operator=(const OutputCalibrationSession&) = delete;

  // Reads file 19 from the instrument and takes its payload (zeros when it has none).
  void LoadHardwareConfig();

  bool IsDac() const { return output_ == CalibratedOutput::kDac; }
  CalibratedOutput Output() const { return output_; }
  int inputSource = 2;  // 0 external voltage, 1 external 4-20 mA, 2 loop-back
  bool calibrateAuxInput = false;
  SampleAverager lowSamples;
  SampleAverager highSamples;

  // Fields of the payload being edited.
  std::uint16_t Word(std::size_t offset) const;
  void SetWord(std::size_t offset, std::uint16_t value);
  std::uint16_t ModeWord() const { return Word(OutputRecordOffset(output_)); }
  int RangeIndex() const { return RangeIndexOfModeWord(ModeWord()); }
  void SetRangeIndex(int index);
  const OutputRange& Row() const { return OutputRangeRow(RangeIndex(), output_); }
  OutputEnds Ends() const;
  void SetEnds(OutputEnds ends);
  std::int16_t AuxMin() const { return static_cast<std::int16_t>(Word(kAuxInMinOffset)); }
  std::int16_t AuxMax() const { return static_cast<std::int16_t>(Word(kAuxInMaxOffset)); }
  enum class ZeroClamp { kKeep, kSet };
  void SetAuxCalibration(const AuxCalibration& cal, ZeroClamp zeroClamp);
  const std::array<std::uint8_t, kHardwareConfigBytes>& Payload() const { return payload_; }

  // Drives the output (only with the loop-back source) and then reads the aux input.
  void SetOutputRaw(int value);
  void RequestAuxInput();
  std::uint16_t AuxInputCounts() const { return readRegisters_->Get(kAuxInputRegister); }

  // Stores the edited payload as file 19 and downloads it; true when it reached the
  // instrument (a failure is reported by the transfer).
  bool Finish();

 private:
  CTargetDataMgr& data_;
  CalibratedOutput output_;
  bool previousPolling_;
  std::array<std::uint8_t, kHardwareConfigBytes> payload_{};
  RegisterBlockPtr readRegisters_ = std::make_shared<RegisterBlock>(32);
  RegisterBlockPtr writeRegisters_ = std::make_shared<RegisterBlock>(32);
};
