// Where the program's files live, and the one way user files are written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/hresult.h"

namespace platform {

// The folder of the running program (/proc/self/exe), where its libraries and read-only
// data sit. Never the current folder.
std::filesystem::path ProgramDir();

// The per-user folder for files the program writes (AutoSave, MiniDump, logs):
// $QUORIN_DATA_DIR, else $XDG_DATA_HOME/Lumaric/QuorinLink, else
// ~/.local/share/Lumaric/QuorinLink. Created on first use; empty when that fails.
std::filesystem::path DataDir();

// DataDir()/sub, created when missing; empty on failure.
std::filesystem::path DataSubDir(std::string_view sub);

// Per-user configuration folder: $XDG_CONFIG_HOME/Lumaric, else ~/.config/Lumaric.
std::filesystem::path ConfigDir();

// Writes a file so that the old one survives any failure: the bytes go to a temporary
// file in the same folder, are flushed to disk, and only Commit() renames it over the
// target. Destroying the writer without a successful Commit() removes the temporary.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Opens the temporary file; the Win32 code of the failure, or ERROR_SUCCESS.
  DWORD Open();
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // fsync, rename over the target, fsync the folder. False (target untouched) on failure.
  bool Commit();
  // The first failure's Win32 code, ERROR_SUCCESS when none.
  DWORD Error() const { return error_; }
  const std::filesystem::path& TempPath() const { return temp_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  DWORD error_ = ERROR_SUCCESS;
  bool committed_ = false;
};

// Writes the whole of data to path through AtomicFileWriter.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         DWORD* error = nullptr);

// Reads a whole file; false (and the Win32 code) when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, DWORD* error = nullptr);

// Why a file cannot be read, for a message that names it: the system's text ("No such file
// or directory", "Permission denied", "Is a directory"), "the file is empty", or an empty
// text when it opens and holds bytes.
std::string FileReadProblem(const std::filesystem::path& path);

}  // namespace platform
