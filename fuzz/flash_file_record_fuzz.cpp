// Instrument file records as they come off the line or out of a file: any bytes may stand
// in a record, and every accessor must stay inside the bytes really held; a block that
// passes the check must be exactly what its header says, and sealing must make it pass.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "comm/crc16.h"
#include "comm/flash_file_record.h"
#include "comm/unit_info.h"
#include "support/fuzz_check.h"

namespace {

// Touches every payload byte, so that a payload pointer past the buffer is caught.
unsigned SumPayload(const FlashFileRecord& record) {
  const std::uint8_t* payload = FileRecordPayload(&record);
  if (!payload) return 0;
  FUZZ_CHECK(payload >= record.Data() &&
             payload + FileRecordPayloadBytes(&record) <= record.Data() + record.BufferSize());
  unsigned sum = 0;
  for (std::size_t i = 0; i < FileRecordPayloadBytes(&record); ++i) sum += payload[i];
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const bool valid = IsValidFileBlock(bytes);
  const FlashFileRecordPtr fromBytes = FileRecordFromBytes(bytes);
  FUZZ_CHECK(valid == (fromBytes != nullptr));
  if (fromBytes) {
    const std::size_t blockSize = FileRecordSize(fromBytes.get());
    FUZZ_CHECK(fromBytes->BufferSize() == blockSize && blockSize <= size);
    FUZZ_CHECK(blockSize == kFileRecordOverheadBytes + 2u * fromBytes->LengthWords());
    FUZZ_CHECK(fromBytes->Magic() == kFileRecordMagic &&
               fromBytes->SecondMagic() == kFileRecordMagic);
    FUZZ_CHECK(Crc16(fromBytes->Data(), blockSize) == 0);
    FUZZ_CHECK(FileRecordBlock(fromBytes.get()).size() == blockSize);
    const FlashFileRecordPtr copy = CopyFileRecord(fromBytes.get());
    FUZZ_CHECK(copy && FileRecordCheckWord(copy.get()) == FileRecordCheckWord(fromBytes.get()));
  }

  // The bytes as a record that holds them all, valid or not.
  FlashFileRecord record(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  FUZZ_CHECK(IsValidFileRecord(&record) == valid);
  SumPayload(record);
  FileRecordCheckWord(&record);
  FileIdName(record.FileId());
  FileIdVersion(record.FileId());
  FUZZ_CHECK(FileRecordBlock(&record).size() == (valid ? FileRecordSize(&record) : 0u));
  if (!valid) FUZZ_CHECK(CopyFileRecord(&record) == nullptr);

  // Sealing makes a block with a fitting length and the first magic pass, exactly when its
  // second magic is right too; the temporary bit survives a reseal.
  const bool fits = size >= kFileRecordHeaderBytes && record.LengthWords() <= kFileRecordMaxWords &&
                    FileRecordSize(&record) <= size;
  const std::uint16_t temporary = record.Descriptor() & kFileRecordTemporaryBit;
  SetFileRecordTemporary(&record, temporary == 0);
  SealFileRecord(&record);
  if (fits && record.Magic() == kFileRecordMagic) {
    FUZZ_CHECK(IsValidFileRecord(&record) == (record.SecondMagic() == kFileRecordMagic));
    FUZZ_CHECK(record.IsTemporary() == (temporary == 0));
  } else {
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), record.Data()));
  }

  // The memory classes that the unit information gives the file ids.
  const FileIdSetMasks sets = FileIdSets(bytes);
  FUZZ_CHECK((sets.ram & sets.flash) == 0 && (sets.ram & sets.eeprom) == 0 &&
             (sets.flash & sets.eeprom) == 0);
  for (int id = -1; id <= 32; ++id) FileMemoryClassText(sets, id);
  return 0;
}
