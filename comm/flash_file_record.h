// The instrument file record: one self-describing byte block per instrument file, the same
// bytes on the serial line, in snapshot streams and in configuration data sets.
//
//   offset 0   u16 magic 0x5444
//   offset 2   u16 descriptor: bits 0-7 version, bits 8-14 file id, bit 15 temporary
//   offset 4   u16 payload length n in 16-bit words (0 to 4096)
//   offset 6   u16 magic 0x5444
//   offset 8   2n payload bytes
//   offset 8+2n u16 check word: CRC-16 over bytes 0 .. 7+2n, low byte first
//
// All words are little-endian. A record also knows how many bytes it really holds, so a
// length word from the line or a file that claims more than is there makes it invalid
// instead of sending a check past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "comm/quorin_protocol.h"

// The layout's numbers, shared with the instrument simulator.
using quorin::kFileIdCount;
using quorin::kFileRecordHeaderBytes;
using quorin::kFileRecordMagic;
using quorin::kFileRecordMaxBytes;
using quorin::kFileRecordMaxWords;
using quorin::kFileRecordOverheadBytes;
using quorin::kFileRecordTemporaryBit;

// One record block. Holders share it through FlashFileRecordPtr; once a record is shared it
// is not changed any more: a changed file is a new record.
class FlashFileRecord {
 public:
  // Takes the bytes as they came (from the line, a file, a stream); they need not be valid.
  explicit FlashFileRecord(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // The bytes really held; the record block is the first FileRecordSize() of them.
  const std::uint8_t* Data() const { return bytes_.data(); }
  std::uint8_t* Data() { return bytes_.data(); }
  std::size_t BufferSize() const { return bytes_.size(); }
  std::span<const std::uint8_t> Buffer() const { return bytes_; }

  // Header fields; 0 for a block too short to hold them.
  std::uint16_t Magic() const { return Word(quorin::kOffRecordMagic); }
  std::uint16_t Descriptor() const { return Word(quorin::kOffRecordDescriptor); }
  std::uint16_t LengthWords() const { return Word(quorin::kOffRecordLength); }
  std::uint16_t SecondMagic() const { return Word(quorin::kOffRecordSecondMagic); }
  int FileId() const { return (Descriptor() >> 8) & 0x7F; }
  int Version() const { return Descriptor() & 0xFF; }
  bool IsTemporary() const { return (Descriptor() & kFileRecordTemporaryBit) != 0; }

  // The little-endian word at `offset`, 0 past the end.
  std::uint16_t Word(std::size_t offset) const;
  void SetWord(std::size_t offset, std::uint16_t value);

 private:
  std::vector<std::uint8_t> bytes_;
};

using FlashFileRecordPtr = std::shared_ptr<FlashFileRecord>;
using ConstFlashFileRecordPtr = std::shared_ptr<const FlashFileRecord>;

// A new record of `payloadBytes` + 10 bytes (an odd size is rounded up to whole words), all
// zero except both magics, descriptor = version + file id * 256 and the length word; the
// check word is left for SealFileRecord. File ids above 127, versions above 255 or more
// than 8192 payload bytes throw std::invalid_argument.
FlashFileRecordPtr CreateFileRecord(int fileId, std::size_t payloadBytes, int version);

// A record holding a copy of `bytes` (the whole block as it came); an empty pointer when
// they are not a valid record. Bytes after the block are dropped.
FlashFileRecordPtr FileRecordFromBytes(std::span<const std::uint8_t> bytes);

// True only for a record with both magics, length <= 4096, 2n + 10 bytes really present and
// a CRC of 0 over the whole block (check word included). IsValidFileBlock makes the same
// test on bytes as they came, before they become a record.
bool IsValidFileBlock(std::span<const std::uint8_t> bytes);
bool IsValidFileRecord(const FlashFileRecord* record);
inline bool IsValidFileRecord(const ConstFlashFileRecordPtr& record) {
  return IsValidFileRecord(record.get());
}

// Recomputes and stores the check word when the first magic is right and the length fits
// the bytes held; otherwise leaves the block as it is.
void SealFileRecord(FlashFileRecord* record);
// Sets or clears the temporary bit and reseals, under the same condition as SealFileRecord.
void SetFileRecordTemporary(FlashFileRecord* record, bool temporary);

// How long a written file lasts on the instrument: a temporary one (its temporary bit set)
// holds until the next restart, a permanent one is kept in flash.
enum class Persistence { kPermanent, kTemporary };

// The stored check word (u16 at 8 + 2n); 0 when the block does not hold it. Two records
// with the same check word are taken as the same contents.
std::uint16_t FileRecordCheckWord(const FlashFileRecord* record);
// 2n + 10 from the length word (0 for a null record).
std::size_t FileRecordSize(const FlashFileRecord* record);
// 2n from the length word (0 for a null record).
std::size_t FileRecordPayloadBytes(const FlashFileRecord* record);
// The payload, or null for a null record, a length of 0 or a payload the bytes do not hold.
const std::uint8_t* FileRecordPayload(const FlashFileRecord* record);
std::uint8_t* FileRecordPayload(FlashFileRecord* record);
// The record block (FileRecordSize bytes) of a valid record; empty otherwise.
std::span<const std::uint8_t> FileRecordBlock(const FlashFileRecord* record);

// A new record with a byte copy of the block when the source is valid; empty otherwise.
FlashFileRecordPtr CopyFileRecord(const FlashFileRecord* record);

// The name and current payload version of a file id, from the file catalogue.
std::string FileIdName(int fileId);  // "?????" for an id without an entry
int FileIdVersion(int fileId);       // 0 for an id without an entry

// The memory classes of an instrument's file ids, one bit per id (bit i = file id i).
struct FileIdSetMasks {
  std::uint32_t ram = 0;
  std::uint32_t flash = 0;
  std::uint32_t eeprom = 0;
};

constexpr std::size_t kUnitInfoBytes = 52;

class UnitInfo;

// The RAM, FLASH and EEPROM sets from the unit information record (of its bytes: fewer
// than 52 count as zero-filled).
FileIdSetMasks FileIdSets(const UnitInfo& unitInfo);
FileIdSetMasks FileIdSets(std::span<const std::uint8_t> unitInfo);

// "RAM", "FLASH" or "EEPROM" for the set that holds `fileId`; empty when none does.
std::string FileMemoryClassText(const FileIdSetMasks& sets, int fileId);
// The text a file list shows behind the memory class of a temporary file.
constexpr const char* kFileTemporarySuffix = " (Temp)";
