#include "comm/instrument_image.h"

#include <algorithm>

#include "platform/byte_codec.h"

using namespace quorin;

namespace {

constexpr std::size_t kRegisterWords[kTargetRegisterBlockCount] = {16, 128, 128, 128, 8};

// Directory entry fields (see quorin_protocol.h).
constexpr std::size_t kEntryMagic = 0;
constexpr std::size_t kEntryDescriptor = 2;
constexpr std::size_t kEntryLength = 4;
constexpr std::size_t kEntryCheckWord = 6;

}  // namespace

InstrumentImage::InstrumentImage()
    : unitInfo_(UnitInfo::BeforeFirstIdentification()),
      fileMgr_(CQuorinFileMgr::CreateBlankFileMgr()) {
  for (std::size_t i = 0; i < registers_.size(); ++i)
    registers_[i] = std::make_shared<RegisterBlock>(kRegisterWords[i]);
}

UnitInfo InstrumentImage::Unit() const {
  std::lock_guard lock(mutex_);
  return unitInfo_;
}

InstrumentImage::UnitUpdate InstrumentImage::SetUnit(const UnitInfo& unit) {
  std::lock_guard lock(mutex_);
  unitValid_.store(true);
  UnitUpdate update;
  update.changed = !unitInfo_.IsSameUnit(unit);
  unitInfo_ = unit;
  update.status = statusWord_;
  return update;
}

std::uint32_t InstrumentImage::StatusWord() const {
  std::lock_guard lock(mutex_);
  return statusWord_;
}

std::uint32_t InstrumentImage::MergeInstrumentStatus(std::uint32_t instrument) {
  std::lock_guard lock(mutex_);
  if (instrument != (statusWord_ & ~kStatusTemporaryFiles))
    statusWord_ = (instrument & ~kStatusTemporaryFiles) | (statusWord_ & kStatusTemporaryFiles);
  return statusWord_;
}

std::optional<std::uint32_t> InstrumentImage::SetTemporaryFiles(bool temporary) {
  std::lock_guard lock(mutex_);
  const std::uint32_t before = statusWord_;
  if (temporary)
    statusWord_ |= kStatusTemporaryFiles;
  else
    statusWord_ &= ~kStatusTemporaryFiles;
  if (statusWord_ == before) return std::nullopt;
  return statusWord_;
}

InstrumentImage::DirectoryUpdate InstrumentImage::StoreDirectory(
    std::span<const std::uint8_t> entries, std::size_t count) {
  count = std::min(
      {count, entries.size() / kDirectoryEntryBytes, static_cast<std::size_t>(kFileIdCount)});
  DirectoryUpdate update;
  std::lock_guard lock(mutex_);
  const QuorinFileMgrPtr& manager = fileMgr_;
  for (std::size_t i = 0; i < count; ++i) {
    auto entry = entries.subspan(i * kDirectoryEntryBytes, kDirectoryEntryBytes);
    if (platform::ReadLe16(entry, kEntryMagic) != kFileRecordMagic ||
        platform::ReadLe16(entry, kEntryLength) > kFileRecordMaxWords)
      continue;
    std::copy(entry.begin(), entry.end(), directory_[i].begin());
    const int fileId = static_cast<int>(i);
    if (fileId < kFirstConfigurationFileId) continue;
    if (platform::ReadLe16(entry, kEntryDescriptor) & kFileRecordTemporaryBit)
      update.temporarySeen = true;
    FlashFileRecordPtr held = manager ? manager->GetRecord(fileId) : nullptr;
    if (!IsValidFileRecord(held.get()) ||
        FileRecordCheckWord(held.get()) != platform::ReadLe16(entry, kEntryCheckWord))
      update.reread.push_back(fileId);
  }
  return update;
}

std::array<std::uint8_t, kDirectoryEntryBytes> InstrumentImage::DirectoryEntry(int fileId) const {
  if (fileId < 0 || fileId >= kFileIdCount) return {};
  std::lock_guard lock(mutex_);
  return directory_[static_cast<std::size_t>(fileId)];
}

QuorinFileMgrPtr InstrumentImage::FileMgr() const {
  std::lock_guard lock(mutex_);
  return fileMgr_;
}

void InstrumentImage::SetFileMgr(QuorinFileMgrPtr manager) {
  std::lock_guard lock(mutex_);
  fileMgr_ = std::move(manager);
}

std::optional<std::vector<std::uint8_t>> InstrumentImage::Payload(int fileId,
                                                                  std::size_t size) const {
  FlashFileRecordPtr record = ValidRecord(fileId);
  if (!record) return std::nullopt;
  std::vector<std::uint8_t> payload(size, 0);
  const std::uint8_t* bytes = FileRecordPayload(record.get());
  if (bytes)
    std::copy_n(bytes, std::min(size, FileRecordPayloadBytes(record.get())), payload.begin());
  return payload;
}

FlashFileRecordPtr InstrumentImage::ValidRecord(int fileId) const {
  QuorinFileMgrPtr manager = FileMgr();
  FlashFileRecordPtr record = manager ? manager->GetRecord(fileId) : nullptr;
  return IsValidFileRecord(record.get()) ? record : nullptr;
}

void InstrumentImage::StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  auto it = blocks_.find(key);
  if (it == blocks_.end()) {
    blocks_.emplace(key, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  } else if (!bytes.empty()) {
    std::vector<std::uint8_t>& held = it->second;
    if (held.size() < bytes.size())
      held.assign(bytes.begin(), bytes.end());
    else
      std::copy(bytes.begin(), bytes.end(), held.begin());  // the rest is kept
  }
}

std::optional<std::vector<std::uint8_t>> InstrumentImage::Block(std::uint16_t key) const {
  std::lock_guard lock(mutex_);
  auto it = blocks_.find(key);
  if (it == blocks_.end()) return std::nullopt;
  return it->second;
}

void InstrumentImage::StoreA2d(std::uint16_t selector, std::uint16_t header,
                               std::span<const std::int16_t> samples) {
  std::lock_guard lock(mutex_);
  const std::size_t n = samples.size();
  if (a2d_.upstream.empty() || n != static_cast<std::size_t>(a2d_.count)) {
    a2d_.upstream.assign(n, 0);
    a2d_.downstream.assign(n, 0);
    a2d_.count = static_cast<int>(n);
  }
  a2d_.clockCode = header >> 12;
  a2d_.captureStart = header & 0x0FFF;
  switch (selector & 0x0F) {
    case 0: std::copy(samples.begin(), samples.end(), a2d_.upstream.begin()); break;
    case 1: std::copy(samples.begin(), samples.end(), a2d_.downstream.begin()); break;
    default:
      // Coarse waveforms: a byte pair per sample, signed 8-bit, scaled to 12 bits.
      for (std::size_t i = 0; i < n; ++i) {
        const auto word = static_cast<std::uint16_t>(samples[i]);
        a2d_.upstream[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(word & 0xFF) * 16);
        a2d_.downstream[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(word >> 8) * 16);
      }
      break;
  }
}

A2dRecord InstrumentImage::A2d() const {
  std::lock_guard lock(mutex_);
  return a2d_;
}
