/*
 * Edits a working copy of the file 4 bytes, which reaches the cache and the cyclic write only when
 * Start or ApplyOutput stores it. Start fills the copy from the cache, the setters change single
 * words in it, and ApplyOutput sets or clears the test bit before storing. A second copy holds
 * what Close puts back, so the setters can be called freely between two ApplyOutput calls.
 */
#include "tools/first_gen_output_calibration.h"

#include "comm/flash_file_transfer.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"

namespace {

constexpr std::size_t kModeOffset = sys_aux_config_v1::kOutputMode;
constexpr std::size_t kMinimumOffset = sys_aux_config_v1::kOutputMinimum;
constexpr std::size_t kMaximumOffset = sys_aux_config_v1::kOutputMaximum;
constexpr std::size_t kTestValueOffset = sys_aux_config_v1::kOutputTestValue;
constexpr std::uint16_t kOutputTestBit = sys_aux_config_v1::kOutputTestBit;

}  // namespace

FirstGenOutputCalibration::FirstGenOutputCalibration(CTargetDataMgr& data)
    : data_(data), output_(data, AuxSystemOutput::kStreamRate) {}

FirstGenOutputCalibration::~FirstGenOutputCalibration() {
  if (started_) Close();
}

bool FirstGenOutputCalibration::Start() {
  {
    // The inner block destroys the transfer before the cache is read below.
    const std::unique_ptr<FlashFileTransfer> upload =
        data_.CreateTransfer(HardwareConfig::kProtected);
    upload->UploadFiles(kAuxSystemFileId);
  }
  const std::optional<AuxSystemPayload> cached = output_.ReadCached();
  if (!cached) return false;
  payload_ = *cached;
  restore_ = *cached;
  started_ = true;
  // The stream starts from this run's record, never from an earlier run's.
  if (!output_.Store(payload_, Persistence::kPermanent)) return started_ = false;
  output_.SetStreaming(true);
  return true;
}

std::uint16_t FirstGenOutputCalibration::Word(std::size_t offset) const {
  return platform::ReadLe16(payload_, offset);
}

// Derives the new mode word from the current one; nothing is sent until the next ApplyOutput.
void FirstGenOutputCalibration::SetRangeIndex(int index) {
  platform::WriteLe16(payload_, kModeOffset, FirstGenModeWord(Word(kModeOffset), index));
}

const OutputRange& FirstGenOutputCalibration::Row() const {
  return kFirstGenRangeTable[static_cast<std::size_t>(RangeIndex())];
}

OutputEnds FirstGenOutputCalibration::Ends() const {
  // The words are signed 16-bit values: 0xFFFF reads as -1.
  return {static_cast<std::int16_t>(Word(kMinimumOffset)),
          static_cast<std::int16_t>(Word(kMaximumOffset))};
}

void FirstGenOutputCalibration::SetEnds(OutputEnds ends) {
  platform::WriteLe16(payload_, kMinimumOffset, static_cast<std::uint16_t>(ends.minimum));
  platform::WriteLe16(payload_, kMaximumOffset, static_cast<std::uint16_t>(ends.maximum));
}

void FirstGenOutputCalibration::SetTestValue(int value) {
  platform::WriteLe16(payload_, kTestValueOffset, static_cast<std::uint16_t>(value));
}

void FirstGenOutputCalibration::ApplyOutput(OutputState state) {
  const bool active = state == OutputState::kActive;
  if (!started_) return;
  const std::uint16_t mode = Word(kModeOffset);
  platform::WriteLe16(
      payload_, kModeOffset,
      static_cast<std::uint16_t>(active ? mode | kOutputTestBit : mode & ~kOutputTestBit));
  output_.Store(payload_, active ? Persistence::kTemporary : Persistence::kPermanent);
  if (!active) {
    output_.WriteOnce();
    // From here on Close writes this record again instead of the one read by Start.
    restore_ = payload_;
  }
}

void FirstGenOutputCalibration::Close() {
  if (!started_) return;
  output_.SetStreaming(false);
  payload_ = restore_;
  // ApplyOutput returns at once when started_ is false, so the flag may only be cleared after this
  // call.
  ApplyOutput(OutputState::kInactive);
  started_ = false;
}
