// SnapshotStorage: one open snapshot or configuration file (.qfd, a compound file) and the
// stream operations the snapshot forms are made of.
//
// Nothing reaches the disk before Close: a storage opened to create or update writes the
// whole file to a temporary file in the same folder and renames it over the target, so a
// save that fails, or a storage dropped without Close, leaves the previous file as it was.
// One thread uses a storage at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "comm/flash_file_record.h"
#include "platform/compound_file.h"

// String-table texts that snapshot failures raise as IdException.
inline constexpr std::uint32_t kTextInvalidDataInFile = 18104;     // "Invalid data in file"
inline constexpr std::uint32_t kTextInvalidSizeParameter = 18109;  // read length 0
inline constexpr std::uint32_t kTextUnableToOpenFile = 18284;      // "Unable to open file"
inline constexpr std::uint32_t kTextUnableToWriteData = 18296;     // "Unable to write data"

enum class SnapshotOpenMode {
  kRead,    // an existing file, read only
  kCreate,  // a new file that replaces any file at the path when closed
  kUpdate,  // an existing file whose other streams are kept; a new one when there is none
};

class SnapshotStorage {
 public:
  SnapshotStorage();
  ~SnapshotStorage();  // releases without writing
  SnapshotStorage(SnapshotStorage&&) noexcept;
  SnapshotStorage& operator=(SnapshotStorage&&) noexcept;

  // Opens the container; IdException 18284 "Unable to open file" when it cannot be opened
  // (no such file to read, a folder that is missing or cannot be written, not a compound
  // file). Update mode creates a new file only when there is none: an existing file it
  // cannot open is never replaced.
  void Open(const std::filesystem::path& path, SnapshotOpenMode mode);
  // Writes the file when it was opened to create or update (IdException 18296 "Unable to
  // write data" when that fails, the previous file untouched), then releases it.
  void Close();

  bool IsOpen() const { return file_ != nullptr; }
  bool IsWritable() const;

  // A new stream in the root storage, replacing any of that name: IdException 18296 when
  // the storage is not open for writing.
  platform::CompoundStream CreateStream(std::string_view name);
  // An existing stream (names compare without case): IdException 18284 when it is missing
  // or damaged.
  platform::CompoundStream OpenStream(std::string_view name) const;

  // One fixed-size record as a whole stream ("SystemID", "Description"). Every failure is
  // false. A read fills `record` only when the stream holds all of its bytes, and leaves
  // it as it was otherwise.
  bool WriteRecordStream(std::string_view name, std::span<const std::uint8_t> record);
  bool ReadRecordStream(std::string_view name, std::span<std::uint8_t> record) const;

  // "QuorinFile_<id>" for a record that passes IsValidFileRecord, the id taken from its
  // descriptor; other records are skipped. Write failures raise IdException 18296.
  void WriteFileStream(const FlashFileRecord* record);
  // The record of "QuorinFile_<fileId>", or empty for any failure: a missing stream, a
  // header that is short or not acceptable, a size that is not the record's own length
  // (2n + 10), a short stream, a record of another file id, or one that fails
  // IsValidFileRecord.
  FlashFileRecordPtr ReadFileStream(int fileId) const;

 private:
  std::unique_ptr<platform::CompoundFile> file_;
};

// A storage opened as SnapshotStorage::Open does.
SnapshotStorage OpenSnapshotStorage(const std::filesystem::path& path, SnapshotOpenMode mode);

// Writes all bytes at the stream's position; nothing for none. IdException 18296 "Unable
// to write data" when the stream fails.
void WriteStreamBytes(platform::CompoundStream& stream, std::span<const std::uint8_t> bytes);
// Zero-fills `buffer`, then reads up to its size from the stream's position; the number of
// bytes read. An empty buffer raises IdException 18109 "Invalid size parameter in
// LoadFromStream", a failing stream 18104 "Invalid data in file".
std::size_t ReadStreamBytes(platform::CompoundStream& stream, std::span<std::uint8_t> buffer);
