// ELF notes: the small typed records a program or library carries in its note sections.
// The project keeps its own under the owner "Quorin": the version record (type 1, made by
// quorin_version_note) and embedded resources (type 2, made by quorin_embed_resources).
// Notes are read from a loaded module's memory, or from a file without loading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/hresult.h"
#include "platform/loaded_module.h"

namespace platform {

constexpr std::string_view kQuorinNoteOwner = "Quorin";
constexpr std::uint32_t kVersionNoteType = 1;
constexpr std::uint32_t kResourceNoteType = 2;

struct ElfNote {
  std::string_view owner;  // without its closing zero
  std::uint32_t type = 0;
  std::string_view desc;
};

// Answers true to go on, false to stop at this note.
using NoteVisitor = std::function<bool(const ElfNote&)>;

// Visits the notes of one run (a note section's or segment's contents) whose entries are
// padded to align bytes (4 or 8). An entry that claims more than the run holds ends the
// walk; nothing is read outside notes. Returns false when the visitor stopped the walk.
bool ForEachNote(std::string_view notes, std::size_t align, const NoteVisitor& visit);

// The notes of a module loaded in this process, from its memory.
bool ForEachLoadedNote(const LoadedModule& module, const NoteVisitor& visit);

// The notes of a program or library file, read without loading it: from its note sections,
// or from its note segments when it has no section headers. Every header and note is
// checked against the file's size: a file that is not a 64-bit little-endian ELF file, or
// whose headers point outside it, gives ERROR_BAD_EXE_FORMAT; a file that cannot be read
// the Win32 code of the failure. The views passed to visit are valid during the call only.
DWORD ForEachFileNote(const std::filesystem::path& path, const NoteVisitor& visit);

}  // namespace platform
