/*
 * Runs the instrument side of a calibration: it fetches the hardware configuration, lets the
 * wizard edit a private copy, drives the output and reads the aux input, and sends the copy back.
 * LoadHardwareConfig has to come before the edits, since it overwrites the whole payload. Edits
 * stay in payload_ until Finish, so dropping the session discards them. Polling is off for the
 * lifetime of the object.
 */
#include "tools/output_calibration_session.h"

#include <algorithm>

#include "comm/flash_file_transfer.h"
#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_modbus.h"
#include "comm/target_data_mgr.h"
#include "comm/unit_info.h"
#include "platform/byte_codec.h"

namespace {
constexpr std::uint16_t kInstrumentAddress = 127;
constexpr std::uint8_t kFnWriteSingleRegister = 6;
constexpr std::uint8_t kFnReadInputRegisters = 4;
constexpr std::uint16_t kPwmRawRegister = 6;
constexpr std::uint16_t kDacRawRegister = 9;
}  // namespace

CalibrationWizardChoice ChooseCalibrationWizard(CalibrationKind kind, const UnitInfo& unit) {
  // Tag and format are tested first because the version and firmware date mean something only in a
  // valid block.
  if (unit.Tag() != "QRNE" || unit.FormatVersion() != UnitInfo::kFormatVersion)
    return CalibrationWizardChoice::kNoCommunication;
  if (unit.DataFileVersion() < 2) return CalibrationWizardChoice::kFirstGeneration;
  // The year sits in the upper 16 bits and month and day in the lower, so a plain integer
  // comparison orders the dates.
  if (kind == CalibrationKind::kDacOutput && unit.FirmwareDate() < kDacCalibrationFirmware)
    return CalibrationWizardChoice::kDacNotAvailable;
  return CalibrationWizardChoice::kRun;
}

// An aux input calibration works with the PWM output, since only kDacOutput selects the DAC.
// SetPolling returns the former setting, which the destructor puts back.
OutputCalibrationSession::OutputCalibrationSession(CTargetDataMgr& data, CalibrationKind kind)
    : calibrateAuxInput(kind == CalibrationKind::kAuxInput),
      data_(data),
      output_(kind == CalibrationKind::kDacOutput ? CalibratedOutput::kDac
                                                  : CalibratedOutput::kPwm),
      previousPolling_(data.SetPolling(false)) {}

OutputCalibrationSession::~OutputCalibrationSession() { data_.SetPolling(previousPolling_); }

void OutputCalibrationSession::LoadHardwareConfig() {
  {
    const std::unique_ptr<FlashFileTransfer> transfer =
        data_.CreateTransfer(HardwareConfig::kIncluded);
    transfer->UploadFiles(kHardwareConfigFileId);
  }
  // Cleared before the read, so that without a file manager no words of an earlier load remain.
  // The transfer object is already gone by then, closed by the block above.
  payload_.fill(0);
  const QuorinFileMgrPtr files = data_.GetFileMgr();
  if (files) files->ReadFile(kHrdwrCfgFile, payload_.data(), payload_.size());
}

std::uint16_t OutputCalibrationSession::Word(std::size_t offset) const {
  return platform::ReadLe16(payload_, offset);
}

void OutputCalibrationSession::SetWord(std::size_t offset, std::uint16_t value) {
  platform::WriteLe16(payload_, offset, value);
}

void OutputCalibrationSession::SetRangeIndex(int index) {
  // ModeWord supplies the current word, so the bits outside the range and output fields carry
  // over. The clamp keeps the index within the PWM rows.
  SetWord(OutputRecordOffset(output_),
          ModeWordWithRange(ModeWord(), std::clamp(index, 0, 3), output_));
}

OutputEnds OutputCalibrationSession::Ends() const {
  const std::size_t at = OutputRecordOffset(output_);
  // The words are stored unsigned; the cast restores negative ends, 0xFFFF becoming -1.
  return {static_cast<std::int16_t>(Word(at + hrdwr_cfg::kOutputMinimum)),
          static_cast<std::int16_t>(Word(at + hrdwr_cfg::kOutputMaximum))};
}

void OutputCalibrationSession::SetEnds(OutputEnds ends) {
  const std::size_t at = OutputRecordOffset(output_);
  SetWord(at + hrdwr_cfg::kOutputMinimum, static_cast<std::uint16_t>(ends.minimum));
  SetWord(at + hrdwr_cfg::kOutputMaximum, static_cast<std::uint16_t>(ends.maximum));
}

void OutputCalibrationSession::SetAuxCalibration(const AuxCalibration& cal, ZeroClamp zeroClamp) {
  SetWord(kAuxInMinOffset, static_cast<std::uint16_t>(cal.minimum));
  SetWord(kAuxInMaxOffset, static_cast<std::uint16_t>(cal.maximum));
  // With kKeep the stored clamp word stays, even if it no longer agrees with the new minimum.
  if (zeroClamp == ZeroClamp::kSet)
    SetWord(kAuxZeroClampOffset, static_cast<std::uint16_t>(cal.zeroClamp));
}

void OutputCalibrationSession::SetOutputRaw(int value) {
  const std::uint16_t reg = IsDac() ? kDacRawRegister : kPwmRawRegister;
  if (inputSource == 2) {
    // Clamped before the cast, which would otherwise turn -5 into 65531, nearly full scale.
    writeRegisters_->Set(reg, static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF)));
    auto write = std::make_shared<ScanItemModbus>(kInstrumentAddress, kFnWriteSingleRegister, reg,
                                                  writeRegisters_, 0);
    write->SetRetryCount(kItemAttempts - 1);
    data_.SubmitAndWait(write, kItemTimeoutMs);
  }
  // Runs after the write has been waited for, and also for external sources, where it is the only
  // step. The outcome of either request is not returned.
  RequestAuxInput();
}

void OutputCalibrationSession::RequestAuxInput() {
  auto read = std::make_shared<ScanItemModbus>(kInstrumentAddress, kFnReadInputRegisters,
                                               kAuxInputRegister, 1, readRegisters_, 0);
  // The first try is not a retry, so three attempts mean a retry count of two.
  read->SetRetryCount(kItemAttempts - 1);
  data_.SubmitAndWait(read, kItemTimeoutMs);
}

bool OutputCalibrationSession::Finish() {
  const std::unique_ptr<FlashFileTransfer> transfer =
      data_.CreateTransfer(HardwareConfig::kIncluded);
  const QuorinFileMgrPtr files = data_.GetFileMgr();
  // If the payload cannot be stored, nothing is queued and the instrument keeps its configuration.
  if (!files ||
      !files->WriteFile(kHrdwrCfgFile, payload_.data(), Persistence::kPermanent, payload_.size()))
    return false;
  // GetRecord has to follow WriteFile, so that the record sent holds the edited payload.
  transfer->QueueFileDownload(kHardwareConfigFileId, files->GetRecord(kHardwareConfigFileId),
                              DownloadForce::kAlways);
  return transfer->Finish();
}
