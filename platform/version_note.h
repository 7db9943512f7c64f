// The version record every program and library of the project carries in its ELF note
// ".note.quorin.version" (owner "Quorin", type 1), made by the CMake function
// quorin_version_note: the stand-in for a Windows version resource.
//
// The record (the note's descriptor) is the version-information block:
//   offset 0   the 52-byte fixed record (VS_FIXEDFILEINFO, little-endian words)
//   offset 52  the translation: 16-bit language, 16-bit code page
//   offset 56  pairs of zero-ended UTF-8 texts (key, value), closed by an empty key
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/elf_notes.h"
#include "platform/hresult.h"

// The fixed part of a version record, word for word as Windows lays it out.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

namespace platform {

constexpr std::size_t kVersionFixedSize = sizeof(VS_FIXEDFILEINFO);
constexpr std::size_t kVersionTranslationSize = 4;

// Reads the version record of a program or library file without loading it. A damaged
// or foreign file gives the errors of ForEachFileNote; a file without the note
// ERROR_NOT_FOUND; a note too short for the fixed record and translation
// ERROR_INVALID_DATA.
DWORD ReadVersionNoteFromFile(const std::filesystem::path& path, std::string& block);

// The version record of a module loaded in this process, read from its memory (no file
// access): ERROR_MOD_NOT_FOUND when no loaded module is this file, else as above.
DWORD ReadLoadedVersionNote(const std::filesystem::path& path, std::string& block);

// The running program's own record, from its memory.
DWORD ReadProgramVersionNote(std::string& block);

// A value of a version record, as VerQueryValue answers it: "\" gives the fixed record,
// "\VarFileInfo\Translation" the four translation bytes, "\StringFileInfo\llllcccc\Key"
// the text of Key (without its zero) when llllcccc is the record's language and code page
// in hexadecimal. Names compare without case. Nothing when absent or damaged.
std::optional<std::string_view> QueryVersionValue(std::string_view block,
                                                  std::string_view subBlock);

}  // namespace platform
