/*
 * Opens, fills, reads and commits a compound file whose root streams hold fixed-size records and
 * flash file records. Open sets file_ according to the mode, the stream methods work on its root
 * storage, and Close commits what was written. Failed storage calls become an IdException with a
 * text id for the operator and the storage's code for the log. The two record-stream methods and
 * ReadFileStream catch these and answer false or an empty pointer, while WriteFileStream lets them
 * through.
 */
#include "config/snapshot_storage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/snapshot_records.h"
#include "platform/byte_codec.h"
#include "platform/paths.h"
#include "toolkit/id_exception.h"

namespace {

using platform::CompoundFile;
using platform::CompoundStream;

// The operator sees the text of the id; the detail keeps the storage's own code for logs.
IdException Failure(std::uint32_t textId, HRESULT hr, std::string_view what) {
  // The text needs 11 bytes: "0x", eight digits and the terminating zero. E_HANDLE, for example,
  // reads 0x80070006.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return IdException(textId, std::string(what) + " (" + code + ")");
}

// For stream failures, where no path is at hand. Open and Close know the path and throw Failure
// with the file attached instead.
[[noreturn]] void Raise(std::uint32_t textId, HRESULT hr, std::string_view what) {
  throw Failure(textId, hr, what);
}

// Why a snapshot file could not be opened, in the operator's words.
std::string OpenProblem(const std::filesystem::path& path, HRESULT hr, SnapshotOpenMode mode) {
  // Only a read asks about the file itself first, and that answer wins over the storage's code.
  if (mode == SnapshotOpenMode::kRead) {
    if (std::string problem = platform::FileReadProblem(path); !problem.empty()) return problem;
  }
  switch (hr) {
    case STG_E_INVALIDHEADER: return "not a configuration file";
    case STG_E_DOCFILECORRUPT: return "the file is damaged";
    case STG_E_INSUFFICIENTMEMORY: return "the file is too large";
    case STG_E_PATHNOTFOUND: return std::strerror(ENOENT);
    case STG_E_ACCESSDENIED: return std::strerror(EACCES);
    // Other codes get no text here; the hexadecimal code in the detail still tells them apart.
    default: return {};
  }
}

}  // namespace

SnapshotStorage::SnapshotStorage() = default;
SnapshotStorage::~SnapshotStorage() = default;
SnapshotStorage::SnapshotStorage(SnapshotStorage&&) noexcept = default;
SnapshotStorage& SnapshotStorage::operator=(SnapshotStorage&&) noexcept = default;

void SnapshotStorage::Open(const std::filesystem::path& path, SnapshotOpenMode mode) {
  // Reopening drops the file held before without committing it.
  file_.reset();
  // The starting value makes a mode outside the three cases end in the throw below.
  HRESULT hr = E_FAIL;
  switch (mode) {
    case SnapshotOpenMode::kRead:
      hr = CompoundFile::Open(path, CompoundFile::Mode::kRead, file_);
      break;
    case SnapshotOpenMode::kCreate: hr = CompoundFile::Create(path, file_); break;
    case SnapshotOpenMode::kUpdate:
      hr = CompoundFile::Open(path, CompoundFile::Mode::kReadWrite, file_);
      // Only "file not found" leads to Create. Any other failure, such as STG_E_ACCESSDENIED,
      // keeps its code and reaches the throw.
      if (hr == STG_E_FILENOTFOUND) hr = CompoundFile::Create(path, file_);
      break;
  }
  if (FAILED(hr)) {
    // IsOpen is false after a failed open, whatever the failed call left in file_.
    file_.reset();
    throw Failure(kTextUnableToOpenFile, hr, "cannot open " + path.string())
        .WithFile(path.string(), OpenProblem(path, hr, mode));
  }
}

void SnapshotStorage::Close() {
  if (!file_) return;
  // Taken out of file_ before the commit, so the storage is closed even when Commit throws and a
  // second Close does nothing. The local still supplies the path for the message.
  std::unique_ptr<CompoundFile> file = std::move(file_);
  if (!file->IsWritable()) return;
  if (HRESULT hr = file->Commit(); FAILED(hr)) {
    // Passing kCreate skips the check for reading problems, since it was the write that failed.
    throw Failure(kTextUnableToWriteData, hr, "cannot write " + file->Path().string())
        .WithFile(file->Path().string(), OpenProblem(file->Path(), hr, SnapshotOpenMode::kCreate));
  }
}

bool SnapshotStorage::IsWritable() const { return file_ && file_->IsWritable(); }

CompoundStream SnapshotStorage::CreateStream(std::string_view name) {
  CompoundStream stream;
  // A storage that is not open fails with E_HANDLE and takes the same path as any other storage
  // failure.
  HRESULT hr = file_ ? file_->Root().CreateStream(name, stream) : E_HANDLE;
  if (FAILED(hr)) Raise(kTextUnableToWriteData, hr, "cannot create stream " + std::string(name));
  return stream;
}

CompoundStream SnapshotStorage::OpenStream(std::string_view name) const {
  CompoundStream stream;
  HRESULT hr = file_ ? file_->Root().OpenStream(name, stream) : E_HANDLE;
  if (FAILED(hr)) Raise(kTextUnableToOpenFile, hr, "cannot open stream " + std::string(name));
  return stream;
}

bool SnapshotStorage::WriteRecordStream(std::string_view name,
                                        std::span<const std::uint8_t> record) {
  try {
    CompoundStream stream = CreateStream(name);
    WriteStreamBytes(stream, record);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SnapshotStorage::ReadRecordStream(std::string_view name,
                                       std::span<std::uint8_t> record) const {
  try {
    CompoundStream stream = OpenStream(name);
    // ReadStreamBytes zero-fills its buffer, so reading straight into the caller's record would
    // wipe it on a short stream.
    std::vector<std::uint8_t> bytes(record.size());
    // A stream longer than the record passes, and only its first bytes are used. An empty record
    // makes ReadStreamBytes throw, which ends as false.
    if (ReadStreamBytes(stream, bytes) != record.size()) return false;
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void SnapshotStorage::WriteFileStream(const FlashFileRecord* record) {
  if (!IsValidFileRecord(record)) return;
  const std::span<const std::uint8_t> block = FileRecordBlock(record);
  FileStreamHeader header;
  header.fileId = static_cast<std::uint32_t>(record->FileId());
  // The size counts the block alone, without the header, and ReadFileStream reads exactly that
  // many bytes after the header.
  header.size = static_cast<std::uint32_t>(block.size());
  CompoundStream stream = CreateStream(FileStreamName(record->FileId()));
  WriteStreamBytes(stream, header.Encode());
  WriteStreamBytes(stream, block);
}

FlashFileRecordPtr SnapshotStorage::ReadFileStream(int fileId) const {
  try {
    CompoundStream stream = OpenStream(FileStreamName(fileId));
    std::array<std::uint8_t, FileStreamHeader::kBytes> headerBytes{};
    if (ReadStreamBytes(stream, headerBytes) != headerBytes.size()) return {};
    const FileStreamHeader header = FileStreamHeader::Decode(headerBytes);
    // The size must be the record's own 2n + 10, so no check walks past what was read.
    if (!header.IsAcceptable() || header.size < kFileRecordOverheadBytes) return {};
    std::vector<std::uint8_t> block(header.size);
    if (ReadStreamBytes(stream, block) != block.size()) return {};
    // A block of 30 bytes must hold a length of 10 words, since 10 + 2 * 10 = 30. A length of 11
    // would claim 32 bytes and is refused.
    const std::size_t lengthWords = platform::ReadLe16(block, quorin::kOffRecordLength);
    if (kFileRecordOverheadBytes + 2 * lengthWords != block.size()) return {};
    FlashFileRecordPtr record = FileRecordFromBytes(block);
    // The id inside the record must agree with the stream's name, or the caller would get another
    // file's contents.
    if (!record || record->FileId() != fileId) return {};
    return record;
  } catch (const std::exception&) {
    return {};
  }
}

SnapshotStorage OpenSnapshotStorage(const std::filesystem::path& path, SnapshotOpenMode mode) {
  SnapshotStorage storage;
  storage.Open(path, mode);
  return storage;
}

void WriteStreamBytes(CompoundStream& stream, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (HRESULT hr = stream.Write(bytes.data(), bytes.size()); FAILED(hr))
    Raise(kTextUnableToWriteData, hr, "stream write failed");
}

std::size_t ReadStreamBytes(CompoundStream& stream, std::span<std::uint8_t> buffer) {
  if (buffer.empty()) throw IdException(kTextInvalidSizeParameter, "stream read of 0 bytes");
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  std::size_t read = 0;
  if (HRESULT hr = stream.Read(buffer.data(), buffer.size(), &read); FAILED(hr))
    Raise(kTextInvalidDataInFile, hr, "stream read failed");
  // A short read is no error here, so callers must compare the count with the size they asked for.
  return read;
}
