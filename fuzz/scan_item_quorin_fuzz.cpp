// The reply parsers of the instrument's own protocol: a reply of any shape to any request
// is refused or handed on, and what reaches the data object is exactly what its interface
// promises (a record as long as its length word says, whole directory entries, ...).
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_sink.h"
#include "comm/unit_info.h"
#include "support/fuzz_bytes.h"
#include "support/fuzz_check.h"

namespace {

// Every request the program makes with these functions, and a few it does not.
constexpr std::uint16_t kCommands[] = {
    quorin::kCmdReadFile,
    quorin::kCmdWriteFile,
    quorin::kCmdReadDirectory,
    quorin::kCmdEraseFlash,
    quorin::kCmdResetTotalizerCommit,
    quorin::kCmdReadKeyedBlock,
    quorin::kCmdResetTotalizerArm,
    quorin::kCmdReadHistory,
    quorin::kCmdReadA2d,
    quorin::kCmdSelfTest,
    quorin::kCmdReadFlashWords,
    quorin::kCmdPrepareUpgrade,
    quorin::kCmdRestart,
    quorin::kCmdIdentify,
    0x6501,
    0x6520,
    0x0301,
    0x6600,
};

// The data object, checking every call against the promises of ITargetDataSink.
class CheckingSink : public ITargetDataSink {
 public:
  std::span<const std::uint8_t> reply;  // the bytes the parser was given

  bool SetUnitInfo(std::span<const std::uint8_t> data) override {
    CheckInside(data);
    return DecodeUnitInfo(data).has_value();
  }
  void StoreDirectory(std::span<const std::uint8_t> entries, std::size_t count) override {
    CheckInside(entries);
    FUZZ_CHECK(entries.size() == count * quorin::kDirectoryEntryBytes);
  }
  bool StoreFile(int index, std::span<const std::uint8_t> record) override {
    CheckInside(record);
    FUZZ_CHECK(index >= 0 && index < kFileIdCount);
    FUZZ_CHECK(record.size() >= kFileRecordOverheadBytes && record.size() <= kFileRecordMaxBytes);
    FUZZ_CHECK(record.size() == kFileRecordOverheadBytes + 2u * (record[4] | record[5] << 8));
    // What the data object does next: the record and its check.
    FlashFileRecord stored(std::vector<std::uint8_t>(record.begin(), record.end()));
    return IsValidFileRecord(&stored);
  }
  void StoreBlock(std::uint16_t, std::span<const std::uint8_t> bytes) override {
    CheckInside(bytes);
  }
  void SetHistData(std::uint16_t, std::span<const float> values) override {
    FUZZ_CHECK(!values.empty());
  }
  void SetA2dData(std::uint16_t, std::uint16_t, std::span<const std::int16_t> samples) override {
    FUZZ_CHECK(2 * samples.size() + 4 <= reply.size());
  }
  HistoryRequest HistoryRequestWords() override { return {}; }
  std::shared_ptr<CQuorinFileMgr> CurrentFileMgr() override { return nullptr; }

 private:
  void CheckInside(std::span<const std::uint8_t> part) const {
    FUZZ_CHECK(fuzz::IsWithin(part, reply));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Which request, its argument, then the reply as the transaction layer hands it over
  // (checked CRC left off).
  fuzz::FuzzBytes input(data, size);
  const std::uint16_t command = kCommands[input.Byte() % std::size(kCommands)];
  const std::uint16_t argument = input.Word();
  const std::vector<std::uint8_t> reply(input.Rest().begin(), input.Rest().end());

  static CheckingSink sink;
  sink.reply = reply;
  SetTargetDataSink(&sink);
  ScanItemQuorin item(1, command, 0, argument);
  item.ParseReply(reply);
  SetTargetDataSink(nullptr);
  // Without the data object every reply that would reach it is refused.
  ScanItemQuorin orphan(1, command, 0, argument);
  orphan.ParseReply(reply);
  return 0;
}
