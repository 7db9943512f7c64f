#include "comm/scan_item_quorin.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_notifier.h"
#include "comm/target_data_sink.h"
#include "platform/byte_codec.h"

using namespace quorin;

ScanItemQuorin::ScanItemQuorin(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
                               std::uint32_t argument)
    : ScanItem(address, command, rate, argument) {
  SetActive(true);
}

ScanItemQuorin::ScanItemQuorin(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
                               std::uint32_t argument, std::shared_ptr<ScanItemNotifier> notifier)
    : ScanItemQuorin(address, command, rate, argument) {
  notifier_ = std::move(notifier);
}

ScanItemQuorin::ScanItemQuorin(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
                               std::uint32_t argument, std::shared_ptr<CQuorinFileMgr> fileMgr)
    : ScanItemQuorin(address, command, rate, argument) {
  fileMgr_ = std::move(fileMgr);
}

ScanItemQuorin::~ScanItemQuorin() = default;

int ScanItemQuorin::BuildRequest(std::span<std::uint8_t> buffer) {
  if (notifier_ && notifier_->IsEnabled()) {
    const int hooked = notifier_->RequestHook(*this, buffer);
    if (hooked < 0) return 0;
    if (hooked > 0) return static_cast<std::size_t>(hooked) <= buffer.size() ? hooked : -1;
  }
  return BuildRequestImpl(buffer);
}

bool ScanItemQuorin::ParseReply(std::span<const std::uint8_t> reply) {
  if (notifier_ && notifier_->IsEnabled() && notifier_->ReplyHook(*this, reply)) return true;
  return ParseReplyImpl(reply);
}

int ScanItemQuorin::BuildRequestImpl(std::span<std::uint8_t> buffer) {
  if (buffer.size() < kMinRequestCapacity) return -1;
  const std::uint8_t function = CommandFunction(Command());
  const std::uint8_t sub = CommandSub(Command());
  if (function != kFnShort && function != kFnLong) return -1;
  const std::size_t dataAt = DataOffset(function);
  const auto argument = static_cast<std::uint16_t>(Argument() & 0xFFFF);
  std::size_t dataBytes = 0;

  switch (sub) {
    case kSubReadFile:
    case kSubReadKeyedBlock:
    case kSubReadA2d:
    case kSubRestart:
      platform::WriteLe16(buffer, dataAt, argument);
      dataBytes = 2;
      break;
    case kSubReadDirectory:
    case kSubResetTotalizerCommit:
    case kSubSelfTest:
    case kSubPrepareUpgrade:
    case kSubIdentify: break;
    case kSubEraseFlash:
      if (argument == kEraseGuard) {
        platform::WriteLe16(buffer, dataAt, argument);
        dataBytes = 2;
      }
      break;
    case kSubResetTotalizerArm:
      platform::WriteLe16(buffer, dataAt, kResetTotalizerWord);
      dataBytes = 2;
      break;
    case kSubReadHistory: {
      ITargetDataSink* sink = GetTargetDataSink();
      if (!sink) return -1;
      const ITargetDataSink::HistoryRequest words = sink->HistoryRequestWords();
      platform::WriteLe16(buffer, dataAt, words.sequence);
      platform::WriteLe16(buffer, dataAt + 2, words.kind);
      dataBytes = 4;
      break;
    }
    case kSubWriteFile: {
      if (function != kFnLong || argument >= kFileIdCount) return -1;
      std::shared_ptr<CQuorinFileMgr> manager = fileMgr_;
      if (!manager)
        if (ITargetDataSink* sink = GetTargetDataSink()) manager = sink->CurrentFileMgr();
      if (!manager) return 0;
      FlashFileRecordPtr record;
      {
        std::lock_guard lock(CQuorinFileMgr::ClassLock());
        record = manager->GetRecord(argument);
      }
      if (!IsValidFileRecord(record.get())) return 0;  // no file: nothing to send
      const std::span<const std::uint8_t> block = FileRecordBlock(record.get());
      // The whole frame, CRC included, must fit the buffer.
      if (dataAt + 2 + block.size() + kCrcBytes > buffer.size()) return -1;
      platform::WriteLe16(buffer, dataAt, argument);
      std::copy(block.begin(), block.end(),
                buffer.begin() + static_cast<std::ptrdiff_t>(dataAt + 2));
      dataBytes = 2 + block.size();
      break;
    }
    default: return -1;
  }

  buffer[kOffAddress] = TargetAddress();
  buffer[kOffFunction] = function;
  buffer[kOffSub] = sub;
  if (function == kFnShort) {
    buffer[kOffShortLength] = static_cast<std::uint8_t>(dataBytes);
  } else {
    buffer[kOffLongReserved] = 0;
    platform::WriteLe16(buffer, kOffLongLength, static_cast<std::uint16_t>(dataBytes));
  }
  return static_cast<int>(dataAt + dataBytes);
}

bool ScanItemQuorin::ParseReplyImpl(std::span<const std::uint8_t> reply) {
  if (reply.size() <= kOffSub) return false;
  const std::uint8_t function = reply[kOffFunction];
  if (function & kExceptionBit) return false;
  // The reply must answer this request: same function, same sub-command.
  if (function != CommandFunction(Command())) return false;
  const std::uint8_t sub = CommandSub(Command());
  if ((reply[kOffSub] & 0x7F) != sub) return false;
  if (reply[kOffSub] & kExceptionBit) return true;

  // The length field must describe exactly the bytes received.
  std::size_t dataAt = 0;
  std::size_t n = 0;
  if (function == kFnShort) {
    if (reply.size() < kOffShortData) return false;
    dataAt = kOffShortData;
    n = reply[kOffShortLength];
  } else if (function == kFnLong) {
    if (reply.size() < kOffLongData) return false;
    dataAt = kOffLongData;
    n = platform::ReadLe16(reply, kOffLongLength);
  } else {
    return false;
  }
  if (dataAt + n != reply.size()) return false;
  const std::span<const std::uint8_t> data = reply.subspan(dataAt, n);

  ITargetDataSink* sink = GetTargetDataSink();
  switch (sub) {
    case kSubReadFile: {
      if (!sink || n < 2 + kFileRecordOverheadBytes) return false;
      const int index = data[0];
      // Only the file asked for, and only a record the reply really holds.
      if (index >= kFileIdCount || index != static_cast<int>(Argument() & 0xFFFF)) return false;
      const std::span<const std::uint8_t> record = data.subspan(2);
      const std::size_t words = platform::ReadLe16(record, 4);
      if (words > kFileRecordMaxWords) return false;
      const std::size_t size = kFileRecordOverheadBytes + 2 * words;
      if (size > record.size()) return false;
      return sink->StoreFile(index, record.first(size));
    }
    case kSubWriteFile:
    case kSubEraseFlash: return true;
    case kSubReadDirectory: {
      if (!sink) return false;
      const std::size_t count = n / kDirectoryEntryBytes;
      sink->StoreDirectory(data.first(count * kDirectoryEntryBytes), count);
      return true;
    }
    case kSubReadKeyedBlock:
      if (!sink || n < 2) return false;
      sink->StoreBlock(platform::ReadLe16(data, 0), data.subspan(2));
      return true;
    case kSubReadHistory: {
      if (!sink) return false;
      const std::size_t count = n > 2 ? (n - 2) / 4 : 0;
      if (count == 0) return true;  // too short to hold a value: ignored
      std::vector<float> values(count);
      for (std::size_t i = 0; i < count; ++i) values[i] = platform::ReadLeFloat(data, 2 + 4 * i);
      sink->SetHistData(platform::ReadLe16(data, 0), values);
      return true;
    }
    case kSubReadA2d: {
      if (!sink) return false;
      if (n < kMinA2dDataBytes) return true;  // too short for a waveform: ignored
      const std::size_t count = (n - 4) / 2;
      std::vector<std::int16_t> samples(count);
      for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(platform::ReadLe16(data, 4 + 2 * i));
      sink->SetA2dData(platform::ReadLe16(data, 0), platform::ReadLe16(data, 2), samples);
      return true;
    }
    case kSubIdentify: return sink && sink->SetUnitInfo(data);
    case kSubPrepareUpgrade:
      // The unit is entering its boot loader: any well-formed answer is its consent.
      return true;
    default:  // 10, 16, 114, 126 and anything unknown
      return false;
  }
}
