// The program's image of the connected instrument: its unit information and status word,
// the file directory, the file manager with the instrument's records, the keyed blocks,
// the last A/D waveform and the Modbus register images. The worker thread writes it as
// replies arrive; any thread reads it. Every method takes the image's own lock and calls
// nothing outside the image, so callers may notify whoever they like afterwards.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "comm/instrument_files.h"
#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/register_block.h"
#include "comm/unit_info.h"

// The Modbus register images (a register's value sits at its own number as index).
enum TargetRegisterBlock : int {
  kInputRegisterBlock = 0,    // 16 words: input registers 8 to 15
  kRegisterWriteBlock = 1,    // 128 words: what single-register writes send
  kHoldingRegisterBlock = 2,  // 128 words: holding registers 0 to 11
  kCoilWriteBlock = 3,        // 128 words: what coil writes send
  kDiscreteInputBlock = 4,    // 8 words: discrete inputs 0 to 7 as the bits of word 0
  kTargetRegisterBlockCount = 5,
};
using TargetRegisterBlocks = std::array<RegisterBlockPtr, kTargetRegisterBlockCount>;

// A copy of the last A/D waveform.
struct A2dRecord {
  int count = 0;
  int captureStart = 0;  // low 12 bits of the header word
  int clockCode = 0;     // top 4 bits of the header word
  std::vector<std::int16_t> upstream;
  std::vector<std::int16_t> downstream;
};

class InstrumentImage {
 public:
  static constexpr std::uint32_t kStatusTemporaryFiles = 0x80;  // set by the program

  InstrumentImage();

  // --- unit information and status -----------------------------------------------------
  UnitInfo Unit() const;
  bool IsUnitValid() const { return unitValid_.load(); }
  void SetUnitInvalid() { unitValid_.store(false); }
  // Stores a decoded identification; true when it names another unit (or new firmware)
  // than the one held. The status word is returned with it.
  struct UnitUpdate {
    bool changed = false;
    std::uint32_t status = 0;
  };
  UnitUpdate SetUnit(const UnitInfo& unit);
  std::uint32_t StatusWord() const;
  // The instrument's own bits from file 0, keeping the program's temporary-files bit;
  // returns the status word.
  std::uint32_t MergeInstrumentStatus(std::uint32_t instrument);
  // Sets or clears the temporary-files bit; the new status word when it changed.
  std::optional<std::uint32_t> SetTemporaryFiles(bool temporary);

  // --- directory -------------------------------------------------------------------------
  // Stores the well-formed entries of a directory reply (at most `count`, at most 20).
  struct DirectoryUpdate {
    bool temporarySeen = false;  // a configuration file is marked temporary
    std::vector<int> reread;     // configuration files whose held record is not current
  };
  DirectoryUpdate StoreDirectory(std::span<const std::uint8_t> entries, std::size_t count);
  // Zero before an entry arrived or for an id outside 0-19.
  std::array<std::uint8_t, quorin::kDirectoryEntryBytes> DirectoryEntry(int fileId) const;

  // --- files -----------------------------------------------------------------------------
  QuorinFileMgrPtr FileMgr() const;
  void SetFileMgr(QuorinFileMgrPtr manager);
  // The payload of a valid record of the current manager, zero-filled to `size`.
  std::optional<std::vector<std::uint8_t>> Payload(int fileId, std::size_t size) const;
  // The valid record of a file, or null.
  FlashFileRecordPtr ValidRecord(int fileId) const;

  // --- keyed blocks and A/D ----------------------------------------------------------------
  // A new key takes the bytes; a known key keeps its bytes past a shorter reply.
  void StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes);
  std::optional<std::vector<std::uint8_t>> Block(std::uint16_t key) const;
  // The samples of one A/D reply: selector bits 0-3 say upstream (0), downstream (1) or
  // both as coarse byte pairs (2 and above).
  void StoreA2d(std::uint16_t selector, std::uint16_t header,
                std::span<const std::int16_t> samples);
  A2dRecord A2d() const;

  // --- registers -----------------------------------------------------------------------------
  // Fixed for the life of the image; each block has its own lock.
  const TargetRegisterBlocks& Registers() const { return registers_; }

 private:
  mutable std::mutex mutex_;
  UnitInfo unitInfo_;
  std::atomic<bool> unitValid_{false};
  std::uint32_t statusWord_ = 0;
  std::array<std::array<std::uint8_t, quorin::kDirectoryEntryBytes>, quorin::kFileIdCount>
      directory_{};
  QuorinFileMgrPtr fileMgr_;
  std::map<std::uint16_t, std::vector<std::uint8_t>> blocks_;
  A2dRecord a2d_;
  TargetRegisterBlocks registers_;
};
