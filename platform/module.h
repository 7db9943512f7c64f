// A shared library loaded at run time, the stand-in for LoadLibrary and GetProcAddress.
// Libraries are loaded only by full path from the program folder (or a folder inside it):
// never by bare name, never from the current folder or a folder the environment names.
// Loaded libraries stay loaded until the process ends.
#pragma once

#include <filesystem>
#include <string>

#include "platform/hresult.h"

namespace platform {

class Module {
 public:
  Module() = default;
  ~Module();
  Module(Module&& other) noexcept;
  Module& operator=(Module&& other) noexcept;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Loads the library at this full path. A bare name or a relative path gives
  // ERROR_MOD_NOT_FOUND; a path that, with symbolic links and ".." resolved, lies outside
  // ProgramDir() gives ERROR_ACCESS_DENIED; a missing file ERROR_MOD_NOT_FOUND; a file the
  // dynamic linker refuses ERROR_BAD_EXE_FORMAT with its text in ErrorText().
  DWORD Load(const std::filesystem::path& path);

  // Takes a library that is already loaded, without loading anything: ERROR_MOD_NOT_FOUND
  // when it is not loaded. The same path rules as Load apply.
  DWORD Find(const std::filesystem::path& path);

  // The exported symbol, or null (ErrorText() says why).
  void* Symbol(const char* name) const;
  template <class F>
  F* Function(const char* name) const {
    return reinterpret_cast<F*>(Symbol(name));
  }

  bool IsLoaded() const { return handle_ != nullptr; }
  // The dlopen handle.
  void* Handle() const { return handle_; }
  // The address of the library's ELF header in memory (its module handle), or null.
  const void* Base() const;
  // The resolved path it was loaded from.
  const std::filesystem::path& Path() const { return path_; }
  // The last failure as text (the dynamic linker's, or ours).
  const std::string& ErrorText() const { return error_; }

  // Drops this reference; the library itself stays mapped.
  void Free();

  // The path as Load would take it: absolute, resolved, inside ProgramDir(). Empty with
  // the Win32 code (and a text) when the rules refuse it.
  static std::filesystem::path CheckedPath(const std::filesystem::path& path, DWORD& error,
                                           std::string* text = nullptr);

 private:
  DWORD Open(const std::filesystem::path& path, int extraFlags);

  void* handle_ = nullptr;
  std::filesystem::path path_;
  mutable std::string error_;
};

}  // namespace platform
