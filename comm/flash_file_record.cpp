#include "comm/flash_file_record.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "comm/crc16.h"
#include "comm/instrument_files.h"
#include "comm/unit_info.h"
#include "platform/byte_codec.h"

namespace {

// The block's length word gives its size; only a block that the bytes really hold and that
// is not over the largest size may be sealed or checked.
bool BlockFits(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileRecordHeaderBytes) return false;
  const std::size_t words = platform::ReadLe16(bytes, 4);
  return words <= kFileRecordMaxWords && kFileRecordOverheadBytes + 2 * words <= bytes.size();
}

bool BlockFits(const FlashFileRecord& record) { return BlockFits(record.Buffer()); }

// Bits first .. first + count - 1, cut at bit 31.
std::uint32_t IdRange(unsigned first, unsigned count) {
  std::uint32_t set = 0;
  for (unsigned id = first; id < first + count && id < 32; ++id) set |= 1u << id;
  return set;
}

}  // namespace

std::uint16_t FlashFileRecord::Word(std::size_t offset) const {
  return platform::ReadLe16(bytes_, offset);
}

void FlashFileRecord::SetWord(std::size_t offset, std::uint16_t value) {
  if (offset + 2 > bytes_.size()) return;
  platform::WriteLe16(bytes_, offset, value);
}

FlashFileRecordPtr CreateFileRecord(int fileId, std::size_t payloadBytes, int version) {
  if (fileId < 0 || fileId > 127) throw std::invalid_argument("file id out of range");
  if (version < 0 || version > 255) throw std::invalid_argument("file version out of range");
  if (payloadBytes > 2u * kFileRecordMaxWords) throw std::invalid_argument("file too large");
  const std::size_t words = (payloadBytes + 1) / 2;
  auto record = std::make_shared<FlashFileRecord>(
      std::vector<std::uint8_t>(kFileRecordOverheadBytes + 2 * words, 0));
  record->SetWord(0, kFileRecordMagic);
  record->SetWord(2, static_cast<std::uint16_t>(version + fileId * 256));
  record->SetWord(4, static_cast<std::uint16_t>(words));
  record->SetWord(6, kFileRecordMagic);
  return record;
}

bool IsValidFileBlock(std::span<const std::uint8_t> bytes) {
  if (!BlockFits(bytes)) return false;
  if (platform::ReadLe16(bytes, 0) != kFileRecordMagic ||
      platform::ReadLe16(bytes, 6) != kFileRecordMagic) {
    return false;
  }
  return Crc16(bytes.data(), kFileRecordOverheadBytes + 2u * platform::ReadLe16(bytes, 4)) == 0;
}

FlashFileRecordPtr FileRecordFromBytes(std::span<const std::uint8_t> bytes) {
  if (!IsValidFileBlock(bytes)) return {};
  const auto block = bytes.first(kFileRecordOverheadBytes + 2u * platform::ReadLe16(bytes, 4));
  return std::make_shared<FlashFileRecord>(std::vector<std::uint8_t>(block.begin(), block.end()));
}

bool IsValidFileRecord(const FlashFileRecord* record) {
  return record != nullptr && IsValidFileBlock(record->Buffer());
}

void SealFileRecord(FlashFileRecord* record) {
  if (record == nullptr || !BlockFits(*record) || record->Magic() != kFileRecordMagic) return;
  const std::size_t checked = FileRecordSize(record) - 2;
  record->SetWord(checked, Crc16(record->Data(), checked));
}

void SetFileRecordTemporary(FlashFileRecord* record, bool temporary) {
  if (record == nullptr || !BlockFits(*record) || record->Magic() != kFileRecordMagic) return;
  const std::uint16_t descriptor = record->Descriptor();
  record->SetWord(
      2, temporary ? descriptor | kFileRecordTemporaryBit : descriptor & ~kFileRecordTemporaryBit);
  SealFileRecord(record);
}

std::uint16_t FileRecordCheckWord(const FlashFileRecord* record) {
  if (record == nullptr) return 0;
  return record->Word(FileRecordSize(record) - 2);
}

std::size_t FileRecordSize(const FlashFileRecord* record) {
  if (record == nullptr) return 0;
  return kFileRecordOverheadBytes + FileRecordPayloadBytes(record);
}

std::size_t FileRecordPayloadBytes(const FlashFileRecord* record) {
  return record == nullptr ? 0 : 2u * record->LengthWords();
}

const std::uint8_t* FileRecordPayload(const FlashFileRecord* record) {
  if (record == nullptr || record->LengthWords() == 0 || !BlockFits(*record)) return nullptr;
  return record->Data() + kFileRecordHeaderBytes;
}

std::uint8_t* FileRecordPayload(FlashFileRecord* record) {
  if (record == nullptr || record->LengthWords() == 0 || !BlockFits(*record)) return nullptr;
  return record->Data() + kFileRecordHeaderBytes;
}

std::span<const std::uint8_t> FileRecordBlock(const FlashFileRecord* record) {
  if (!IsValidFileRecord(record)) return {};
  return record->Buffer().first(FileRecordSize(record));
}

FlashFileRecordPtr CopyFileRecord(const FlashFileRecord* record) {
  const auto block = FileRecordBlock(record);
  if (block.empty()) return {};
  return std::make_shared<FlashFileRecord>(std::vector<std::uint8_t>(block.begin(), block.end()));
}

std::string FileIdName(int fileId) {
  const InstrumentFile* file = FindInstrumentFile(fileId);
  return file ? file->name : "?????";
}

int FileIdVersion(int fileId) {
  const InstrumentFile* file = FindInstrumentFile(fileId);
  return file ? file->version : 0;
}

FileIdSetMasks FileIdSets(const UnitInfo& unitInfo) { return FileIdSets(unitInfo.Bytes()); }

FileIdSetMasks FileIdSets(std::span<const std::uint8_t> unitInfo) {
  FileIdSetMasks sets;
  const unsigned ramCount = platform::ReadLe16(unitInfo, 38);
  sets.ram = IdRange(0, ramCount);
  if (platform::ReadLe16(unitInfo, 12) < 2006) {
    const unsigned eepromCount = platform::ReadLe16(unitInfo, 40);
    const unsigned flashCount = platform::ReadLe16(unitInfo, 42);
    sets.eeprom = IdRange(ramCount, eepromCount);
    sets.flash = IdRange(ramCount + eepromCount, flashCount);
  } else {
    const std::uint32_t eepromMask = platform::ReadLe32(unitInfo, 40);
    const std::uint32_t rest = IdRange(ramCount, 32);
    sets.eeprom = rest & eepromMask;
    sets.flash = rest & ~eepromMask;
  }
  return sets;
}

std::string FileMemoryClassText(const FileIdSetMasks& sets, int fileId) {
  if (fileId < 0 || fileId >= 32) return {};
  const std::uint32_t bit = 1u << fileId;
  if (sets.ram & bit) return "RAM";
  if (sets.flash & bit) return "FLASH";
  if (sets.eeprom & bit) return "EEPROM";
  return {};
}
