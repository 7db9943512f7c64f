// Compound files (OLE structured storage): the container of snapshot and code files.
// Files we write are version 3 compound files with 512-byte sectors and a mini stream for
// streams below 4096 bytes, so that the Windows program and its loader read them.
//
// The whole tree is held in memory: Open reads every storage and stream, and Commit writes
// the complete file to a temporary file in the target's folder and renames it over the
// target. Nothing reaches the disk before Commit, so an abandoned or failed save leaves
// the previous file as it was.
//
// Names are UTF-8 here (the file holds UTF-16), at most 31 UTF-16 units, without '/', '\',
// ':' or '!'. Looking up a name ignores case, as Windows does; an exact match wins.
// One CompoundFile and its handles are used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hresult.h"

namespace platform {

namespace detail {
struct CompoundNode;
}

enum class CompoundEntryType { kStorage = 1, kStream = 2 };

struct CompoundEntry {
  std::string name;
  CompoundEntryType type = CompoundEntryType::kStream;
  std::uint64_t size = 0;  // bytes of a stream; 0 for a storage
  bool damaged = false;    // a stream whose sectors could not be read
};

// A stream of an open compound file: a byte sequence with a read/write position.
// A default-constructed handle is empty; its operations give E_HANDLE.
class CompoundStream {
 public:
  bool IsOpen() const { return node_ != nullptr; }
  std::uint64_t Size() const;
  std::uint64_t Position() const { return position_; }
  HRESULT Seek(std::uint64_t position);

  // Reads up to length bytes from the position; *read (optional) gets the count, which
  // is short only at the end of the stream. S_OK also when nothing is left.
  HRESULT Read(void* buffer, std::size_t length, std::size_t* read = nullptr);
  // The whole stream, whatever the position.
  HRESULT ReadAll(std::vector<std::uint8_t>& out) const;
  // Writes at the position and moves it; a position beyond the end fills with zeros.
  // STG_E_ACCESSDENIED when the file was opened for reading.
  HRESULT Write(const void* data, std::size_t length);

 private:
  friend class CompoundStorage;
  std::shared_ptr<detail::CompoundNode> node_;
  bool writable_ = false;
  std::uint64_t position_ = 0;
};

// A storage (folder) of an open compound file; the root storage is the file itself.
class CompoundStorage {
 public:
  CompoundStorage() = default;

  bool IsOpen() const { return node_ != nullptr; }

  // STG_E_FILENOTFOUND when there is no such element (or it is of the other kind),
  // STG_E_DOCFILECORRUPT for a stream whose sectors could not be read.
  HRESULT OpenStream(std::string_view name, CompoundStream& out) const;
  HRESULT OpenStorage(std::string_view name, CompoundStorage& out) const;
  // Creates an empty element, replacing any element of that name (compared without case).
  HRESULT CreateStream(std::string_view name, CompoundStream& out);
  HRESULT CreateStorage(std::string_view name, CompoundStorage& out);
  HRESULT DestroyElement(std::string_view name);

  // The elements directly below, in the order the file's directory keeps them (shorter
  // names first, then without case).
  std::vector<CompoundEntry> Children() const;

 private:
  friend class CompoundFile;
  CompoundStorage(std::shared_ptr<detail::CompoundNode> node, bool writable);
  enum class Operation { kRead, kWrite };
  // The checks every operation on a named element makes first.
  HRESULT Precheck(std::string_view name, Operation operation) const;
  HRESULT Find(std::string_view name, CompoundEntryType type,
               std::shared_ptr<detail::CompoundNode>& out) const;
  HRESULT CreateElement(std::string_view name, CompoundEntryType type,
                        std::shared_ptr<detail::CompoundNode>& out);
  std::shared_ptr<detail::CompoundNode> node_;
  bool writable_ = false;
};

class CompoundFile {
 public:
  enum class Mode { kRead, kReadWrite };

  // A new, empty file; the file on disk (and any old file at the path) is replaced by
  // Commit. STG_E_PATHNOTFOUND when the folder is missing, STG_E_ACCESSDENIED when it
  // cannot be written.
  static HRESULT Create(const std::filesystem::path& path, std::unique_ptr<CompoundFile>& out);
  // Reads an existing file. STG_E_FILENOTFOUND (missing file), STG_E_PATHNOTFOUND,
  // STG_E_ACCESSDENIED, STG_E_INVALIDHEADER (not a compound file), STG_E_DOCFILECORRUPT
  // (damaged structure), STG_E_INSUFFICIENTMEMORY (above the limits of Commit). A file
  // with damaged streams opens for reading (those streams report STG_E_DOCFILECORRUPT)
  // but not for writing, so that a save never drops them.
  static HRESULT Open(const std::filesystem::path& path, Mode mode,
                      std::unique_ptr<CompoundFile>& out);
  // True when the file starts with a compound file's signature (whatever its name says).
  static bool HasSignature(const std::filesystem::path& path);

  ~CompoundFile();
  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  CompoundStorage Root() const;
  const std::filesystem::path& Path() const { return path_; }
  bool IsWritable() const { return writable_; }

  // Writes the whole file through a temporary file and a rename. The tree stays open and
  // may be committed again. STG_E_ACCESSDENIED for a file opened for reading,
  // STG_E_INSUFFICIENTMEMORY for more than 2048 storages and streams in all (the most
  // this reader opens; files are read whole, up to 32 MiB).
  HRESULT Commit();

 private:
  CompoundFile(std::filesystem::path path, Mode mode);
  std::filesystem::path path_;
  bool writable_;
  std::shared_ptr<detail::CompoundNode> root_;
};

}  // namespace platform
