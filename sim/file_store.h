// The simulated instrument's file memory: one record per file id 0..19 in the record format
// the instrument sends and takes (header word 0x5444, descriptor, length in words, 0x5444,
// payload, CRC check word), sorted into RAM, EEPROM and FLASH by the unit information.
//
// FLASH is written like the instrument's log-structured file flash: every permanent write of
// a FLASH file takes 2n + 10 more bytes, rewrites included, until the flash is erased.
// A record written with the temporary bit is held beside the permanent one and shown in its
// place until a restart drops it (or a permanent write replaces it).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/quorin_protocol.h"
#include "sim/unit_info.h"

namespace sim {

// The record layout is the protocol's own.
using quorin::kDirectoryEntryBytes;
using quorin::kFileRecordMagic;
using quorin::kFileRecordMaxWords;
using quorin::kFileRecordOverheadBytes;
using quorin::kFileRecordTemporaryBit;

using RecordBytes = std::vector<std::uint8_t>;

// A sealed record of this file id and version around the payload (an odd payload gets one
// zero byte of padding).
RecordBytes BuildFileRecord(int fileId, int version, std::span<const std::uint8_t> payload,
                            Persistence persistence = Persistence::kPermanent);

// True for a block of exactly 2n + 10 bytes with both magic words, n <= 4096 and a CRC of 0
// over the whole block.
bool IsIntactFileRecord(std::span<const std::uint8_t> block);

// The fields of a record's header and its check word (the last two bytes).
int RecordFileId(std::span<const std::uint8_t> record);
std::uint16_t RecordCheckWord(std::span<const std::uint8_t> record);
std::span<const std::uint8_t> RecordPayload(std::span<const std::uint8_t> record);

enum class WriteOutcome {
  Stored,
  BadFileId,    // id outside 0..19, or the record names another file
  BadRecord,    // not an intact record
  NotWritable,  // a RAM file, or an id no memory class holds
  NoRoom,       // the FLASH write does not fit into the free flash
};

class FileStore {
 public:
  explicit FileStore(const MemoryLayout& layout) : layout_(layout) {}

  // A new layout (changed unit information); the files stay where they are.
  void SetLayout(const MemoryLayout& layout) { layout_ = layout; }
  const MemoryLayout& Layout() const { return layout_; }

  // Puts a permanent record in place as the instrument's own firmware does (factory files,
  // run data), without the checks of Write and without taking flash.
  void Install(int fileId, RecordBytes record);
  // Sets the used flash to what the permanent FLASH records take, as right after an erase
  // and a rewrite of each of them.
  void RecountUsedFlash();
  // Forgets a file entirely (both copies), as if it had never been written.
  void Remove(int fileId);

  // The record the instrument shows for this id: the temporary copy, else the permanent
  // one; null when absent.
  const RecordBytes* Find(int fileId) const;
  bool HasTemporary(int fileId) const;

  // A write request's record, as a file write command delivers it.
  WriteOutcome Write(int fileId, std::span<const std::uint8_t> record);

  // Erases the permanent copies of every FLASH file and makes the whole flash free again.
  void EraseFlash();
  // What a restart loses: every temporary copy.
  void DropTemporaries();

  // 20 entries of 8 bytes: u16 0x5444, u16 descriptor, u16 length in words, u16 check word;
  // an absent file is eight 0xFF bytes.
  std::vector<std::uint8_t> Directory() const;

  std::uint16_t UsedFlashWords() const { return usedFlashWords_; }
  std::uint16_t FreeFlashWords() const;

 private:
  struct Slot {
    std::optional<RecordBytes> permanent;
    std::optional<RecordBytes> temporary;
  };
  static bool ValidId(int fileId) { return fileId >= 0 && fileId < kFileIdCount; }
  void TakeFlash(std::size_t recordBytes);
  std::size_t FlashWordsOf(std::size_t recordBytes) const { return recordBytes / 2; }

  MemoryLayout layout_;
  std::array<Slot, kFileIdCount> slots_;
  std::uint16_t usedFlashWords_ = 0;
};

}  // namespace sim
