/*
 * Seals payloads into records, checks records that come in and keeps up to two copies of each
 * file. Write is the checked way in: it tests id, record and memory class, then fills the
 * temporary or the permanent copy, while Install puts a permanent record in place untested.
 * Everything shown to the outside goes through Find, so a temporary copy hides the permanent one
 * in the directory as well. usedFlashWords_ is a running count kept apart from the slots: writes
 * raise it, and RecountUsedFlash and EraseFlash set it anew.
 */
#include "sim/file_store.h"

#include <algorithm>

#include "comm/crc16.h"
#include "platform/byte_codec.h"

namespace sim {

RecordBytes BuildFileRecord(int fileId, int version, std::span<const std::uint8_t> payload,
                            Persistence persistence) {
  const bool temporary = persistence == Persistence::kTemporary;
  // Rounds up to whole words: a payload of 5 bytes gives 3 words and a record of 16 bytes. The
  // zero fill of the next line supplies the padding byte.
  const std::size_t words = (payload.size() + 1) / 2;
  RecordBytes record(2 * words + kFileRecordOverheadBytes, 0);
  // Version in the low byte, file id in bits 8 to 14: a permanent record of file 3, version 2 has
  // the descriptor 0x0302.
  const auto descriptor = static_cast<std::uint16_t>((version & 0xFF) | (fileId & 0x7F) << 8 |
                                                     (temporary ? kFileRecordTemporaryBit : 0));
  platform::WriteLe16(record, quorin::kOffRecordMagic, kFileRecordMagic);
  platform::WriteLe16(record, quorin::kOffRecordDescriptor, descriptor);
  platform::WriteLe16(record, quorin::kOffRecordLength, static_cast<std::uint16_t>(words));
  platform::WriteLe16(record, quorin::kOffRecordSecondMagic, kFileRecordMagic);
  std::copy(payload.begin(), payload.end(), record.begin() + quorin::kFileRecordHeaderBytes);
  // Has to come last, since the check word covers header and payload. It fills the two bytes the
  // overhead has reserved at the end.
  AppendCrc16(record.data(), record.size());
  return record;
}

bool IsIntactFileRecord(std::span<const std::uint8_t> block) {
  // Comes before the header reads, which need at least this many bytes.
  if (block.size() < kFileRecordOverheadBytes) return false;
  const std::uint16_t words = platform::ReadLe16(block, quorin::kOffRecordLength);
  return platform::ReadLe16(block, quorin::kOffRecordMagic) == kFileRecordMagic &&
         platform::ReadLe16(block, quorin::kOffRecordSecondMagic) == kFileRecordMagic &&
         words <= kFileRecordMaxWords && block.size() == 2u * words + kFileRecordOverheadBytes &&
         Crc16(block.data(), block.size()) == 0;
}

int RecordFileId(std::span<const std::uint8_t> record) {
  return platform::ReadLe16(record, quorin::kOffRecordDescriptor) >> 8 & 0x7F;
}

std::uint16_t RecordCheckWord(std::span<const std::uint8_t> record) {
  return record.size() < 2 ? 0 : platform::ReadLe16(record, record.size() - 2);
}

// A padding byte counts as payload here: 5 bytes sealed by BuildFileRecord come back as 6.
std::span<const std::uint8_t> RecordPayload(std::span<const std::uint8_t> record) {
  if (record.size() < kFileRecordOverheadBytes) return {};
  return record.subspan(quorin::kFileRecordHeaderBytes, record.size() - kFileRecordOverheadBytes);
}

void FileStore::TakeFlash(std::size_t recordBytes) {
  // The sum is formed in a wider type and held at 0xFFFF, so the 16-bit count cannot wrap round
  // and make a full flash look empty.
  const std::size_t used = usedFlashWords_ + FlashWordsOf(recordBytes);
  usedFlashWords_ = static_cast<std::uint16_t>(std::min<std::size_t>(used, 0xFFFF));
}

// Gives 0 rather than a wrapped difference when more is used than the layout has, as can happen
// after SetLayout brings a smaller flash.
std::uint16_t FileStore::FreeFlashWords() const {
  return layout_.flashSizeWords > usedFlashWords_
             ? static_cast<std::uint16_t>(layout_.flashSizeWords - usedFlashWords_)
             : 0;
}

void FileStore::Install(int fileId, RecordBytes record) {
  if (ValidId(fileId)) slots_[fileId].permanent = std::move(record);
}

void FileStore::RecountUsedFlash() {
  usedFlashWords_ = 0;
  for (int id = 0; id < kFileIdCount; ++id)
    if (layout_.classes[id] == MemoryClass::Flash && slots_[id].permanent)
      TakeFlash(slots_[id].permanent->size());
}

// The used flash stays as it was; only a recount or an erase gives the words back.
void FileStore::Remove(int fileId) {
  if (ValidId(fileId)) slots_[fileId] = Slot{};
}

// The pointer leads into the slot, so it holds only until that file is next written, installed,
// erased or removed.
const RecordBytes* FileStore::Find(int fileId) const {
  if (!ValidId(fileId)) return nullptr;
  const Slot& slot = slots_[fileId];
  if (slot.temporary) return &*slot.temporary;
  return slot.permanent ? &*slot.permanent : nullptr;
}

bool FileStore::HasTemporary(int fileId) const {
  return ValidId(fileId) && slots_[fileId].temporary.has_value();
}

// The order of the checks matters: the id is used as an index further down, and the id inside the
// record may be read only once the record is known to be intact.
WriteOutcome FileStore::Write(int fileId, std::span<const std::uint8_t> record) {
  if (!ValidId(fileId)) return WriteOutcome::BadFileId;
  if (!IsIntactFileRecord(record)) return WriteOutcome::BadRecord;
  if (RecordFileId(record) != fileId) return WriteOutcome::BadFileId;
  const MemoryClass memory = layout_.classes[fileId];
  if (memory != MemoryClass::Flash && memory != MemoryClass::Eeprom)
    return WriteOutcome::NotWritable;
  Slot& slot = slots_[fileId];
  // A temporary copy takes no flash and leaves the permanent record untouched beneath it.
  if (platform::ReadLe16(record, quorin::kOffRecordDescriptor) & kFileRecordTemporaryBit) {
    slot.temporary.emplace(record.begin(), record.end());
    return WriteOutcome::Stored;
  }
  if (memory == MemoryClass::Flash) {
    // Tested before anything changes, so a write without room leaves the old record and the count
    // as they were.
    if (FlashWordsOf(record.size()) > FreeFlashWords()) return WriteOutcome::NoRoom;
    TakeFlash(record.size());
  }
  slot.permanent.emplace(record.begin(), record.end());
  // Without this, Find would go on showing the older temporary copy in place of the record just
  // stored.
  slot.temporary.reset();
  return WriteOutcome::Stored;
}

// Temporary copies of FLASH files survive, so such a file can still be found after the erase.
void FileStore::EraseFlash() {
  for (int id = 0; id < kFileIdCount; ++id)
    if (layout_.classes[id] == MemoryClass::Flash) slots_[id].permanent.reset();
  usedFlashWords_ = 0;
}

void FileStore::DropTemporaries() {
  for (Slot& slot : slots_) slot.temporary.reset();
}

std::vector<std::uint8_t> FileStore::Directory() const {
  std::vector<std::uint8_t> out(kFileIdCount * kDirectoryEntryBytes, 0xFF);
  for (int id = 0; id < kFileIdCount; ++id) {
    const RecordBytes* record = Find(id);
    if (!record) continue;
    const std::size_t at = id * kDirectoryEntryBytes;
    // A record begins with the same three words as a directory entry, so they are copied as they
    // are. File 3, for example, has its entry at byte 24.
    std::copy_n(record->begin(), 6, out.begin() + at);  // magic, descriptor, length
    platform::WriteLe16(out, at + 6, RecordCheckWord(*record));
  }
  return out;
}

}  // namespace sim
