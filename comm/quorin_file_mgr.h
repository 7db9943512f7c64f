// The twenty file records of one instrument (or one configuration set), indexed by file id,
// hiding the two generations of file layout: a generation-1 manager keeps a generation-2
// peer and converts file 4 (version 1, 60 bytes) to and from file 4 version 2 (40 bytes)
// plus file 19 version 2 (46 bytes), so the rest of the program reads and writes the
// version-2 layout whatever the instrument is.
//
// Records in the slots are never changed in place: every store or write installs a new
// record, so a holder of a record pointer keeps a consistent, unchanging block.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "comm/flash_file_record.h"
#include "comm/instrument_files.h"

class CQuorinFileMgr;
using QuorinFileMgrPtr = std::shared_ptr<CQuorinFileMgr>;

// The generation this program speaks natively.
constexpr int kNewestFileGeneration = 2;

class CQuorinFileMgr {
 public:
  // Copies the unit information (up to 52 bytes; fewer are zero-filled). A generation below
  // 2 also builds its generation-2 peer.
  CQuorinFileMgr(std::span<const std::uint8_t> unitInfo, int generation);
  virtual ~CQuorinFileMgr();
  CQuorinFileMgr(const CQuorinFileMgr&) = delete;
  CQuorinFileMgr& operator=(const CQuorinFileMgr&) = delete;

  // Serves a read of `version` that this manager's own layout does not hold (version 2 of a
  // file a generation-1 manager keeps as version 1) from the peer; false when the peer has
  // no valid record. Any other request throws HResultError(E_FAIL).
  virtual bool ReadConverted(int fileId, int version, std::uint8_t* buffer, std::size_t size);
  // Writes a file in another version than the expected one; see the .cpp for the rules.
  // False when refused by version or firmware year; HResultError(E_FAIL) when it cannot
  // be served.
  virtual bool WriteConverted(int fileId, int version, const std::uint8_t* data, std::size_t size);

  // A manager for an instrument, of FileMgrGeneration(unitInfo).
  static QuorinFileMgrPtr CreateFileMgr(std::span<const std::uint8_t> unitInfo);
  // A generation-2 manager (firmware year 3001) that accepts every write.
  static QuorinFileMgrPtr CreateBlankFileMgr();
  // The same unit information and generation, filled with this manager's records.
  QuorinFileMgrPtr CloneFileMgr();

  // The one lock all managers share; recursive, so conversions may re-enter it.
  static std::recursive_mutex& ClassLock();

  // Record slots, file id 0-19 (others throw IdException "Bad file id"). GetRecord takes
  // no lock: it returns the slot's pointer as it stands.
  FlashFileRecordPtr GetRecord(int fileId) const;
  void SetRecord(int fileId, FlashFileRecordPtr record);
  // Installs a copy of a valid record: directly when this manager's layout holds its
  // version, else through WriteConverted. False for an absent or invalid record.
  bool StoreRecord(int fileId, const FlashFileRecordPtr& record);

  // Whether downloading this file makes the instrument restart to take it.
  bool NeedsRestart(int fileId);
  // File 19 in a manager whose generation is not 1.
  bool IsHardwareConfigFile(int fileId) const;

  // Typed access. Readers zero-fill (buffer, size) first (size 0 = the file's default
  // size) and return false when the file is absent or invalid. Writers install the data as
  // a record of that version (size 0 = the default size), temporary or permanent as asked.
  bool ReadFileData(int fileId, int version, std::size_t defaultSize, std::uint8_t* buffer,
                    std::size_t size);
  bool WriteFileData(int fileId, int version, std::size_t defaultSize, const std::uint8_t* data,
                     Persistence persistence, std::size_t size);

  // The same for a file of the catalogue, in its version and at its default size.
  bool ReadFile(const InstrumentFile& file, std::uint8_t* buffer, std::size_t size = 0) {
    return ReadFileData(file.id, file.version, file.bytes, buffer, size);
  }
  bool WriteFile(const InstrumentFile& file, const std::uint8_t* data, Persistence persistence,
                 std::size_t size = 0) {
    return WriteFileData(file.id, file.version, file.bytes, data, persistence, size);
  }

  int Generation() const { return generation_; }
  // The version slot i holds in this manager's own layout.
  int ExpectedVersion(int fileId) const;
  const std::array<std::uint8_t, kUnitInfoBytes>& UnitInfoBytes() const { return unitInfo_; }
  // Firmware year (u16 at 12) and year * 65536 + month-day (u16 at 14).
  int FirmwareYear() const;
  std::uint32_t FirmwareDate() const;
  // The generation-2 peer of a generation-1 manager; empty otherwise.
  const QuorinFileMgrPtr& Peer() const { return peer_; }

 private:
  static void CheckFileId(int fileId);

  std::array<std::uint8_t, kUnitInfoBytes> unitInfo_{};
  // Atomic so that GetRecord on one thread and a store on another never race.
  std::array<std::atomic<FlashFileRecordPtr>, kFileIdCount> slots_;
  int generation_;
  std::array<int, kFileIdCount> expectedVersions_{};
  QuorinFileMgrPtr peer_;
};

// The generation of a manager for an instrument: 2 without unit information, 1 for firmware
// before 2005.1215, else the generation word (u16 at 8). A word above 2 is reported through
// the unsupported-generation handler (the program then ends) and returned as it is.
int FileMgrGeneration(std::span<const std::uint8_t> unitInfo);

// Copies the target's view from the source: files of the same expected version directly,
// file 4 (and 19) through the generation conversion; false when the conversion fails.
bool SyncFileMgr(CQuorinFileMgr& source, CQuorinFileMgr& target);
bool ConvertToGeneration2(CQuorinFileMgr& source, CQuorinFileMgr& target);
bool ConvertToGeneration1(CQuorinFileMgr& source, CQuorinFileMgr& target);

// The generation-1 period word of a generation-2 period value: 16777216 / x for x >= 3000,
// else 4095.
std::uint16_t PeriodWord(std::int32_t x);

// Called when an instrument reports a file generation this program cannot speak. The
// default posts to the user-interface thread: it shows the message and ends the program
// with exit code 1. The shell installs one that closes its event loop with code 1; tests
// install one that records the call. Returns the previous handler.
using UnsupportedGenerationHandler = std::function<void()>;
UnsupportedGenerationHandler SetUnsupportedGenerationHandler(UnsupportedGenerationHandler handler);
constexpr const char* kUnsupportedGenerationText =
    "This version of the program can not communicate with the instrument. Please upgrade the "
    "Windows program";

// Puts a linearization table's flow units in order (payload of file 11); true when it
// changed the payload. Installed by the calibration tools; without one, tables are left as
// they are. Returns the previous normalizer.
using LinearizationUnitsNormalizer = std::function<bool(std::span<std::uint8_t> payload)>;
LinearizationUnitsNormalizer SetLinearizationUnitsNormalizer(
    LinearizationUnitsNormalizer normalizer);
