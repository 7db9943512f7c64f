// ELF notes read without loading the file: a program or library file that is damaged or
// foreign must give an error, never a read outside the file; its version record, when it
// has one, is then queried as the version dialogs do. The same bytes are also walked as a
// bare run of notes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/elf_notes.h"
#include "platform/version_note.h"
#include "support/fuzz_check.h"
#include "support/scratch_file.h"

namespace {

void WalkRun(std::string_view run, std::size_t align) {
  std::size_t notes = 0;
  const bool finished = platform::ForEachNote(run, align, [&](const platform::ElfNote& note) {
    FUZZ_CHECK(fuzz::IsWithin(note.owner, run) && fuzz::IsWithin(note.desc, run));
    ++notes;
    return true;
  });
  FUZZ_CHECK(finished);
  // A visitor that stops at the first note stops the walk, when there is one.
  const bool stopped =
      !platform::ForEachNote(run, align, [](const platform::ElfNote&) { return false; });
  FUZZ_CHECK(stopped == (notes > 0));
}

void QueryRecord(const std::string& block) {
  const auto fixed = platform::QueryVersionValue(block, "\\");
  FUZZ_CHECK(fixed && fixed->size() == platform::kVersionFixedSize);
  const auto translation = platform::QueryVersionValue(block, "\\VarFileInfo\\Translation");
  FUZZ_CHECK(translation && translation->size() == platform::kVersionTranslationSize);
  char key[9];
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*translation)[i]); };
  std::snprintf(key, sizeof key, "%04x%04x", byte(0) | byte(1) << 8, byte(2) | byte(3) << 8);
  for (const char* name : {"FileVersion", "ProductVersion", "CompanyName", "OriginalFilename"}) {
    const auto value =
        platform::QueryVersionValue(block, std::string("\\StringFileInfo\\") + key + "\\" + name);
    if (value) FUZZ_CHECK(fuzz::IsWithin(*value, block));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WalkRun(bytes, 4);
  WalkRun(bytes, 8);

  const auto path = fuzz::WriteScratchFile("module.so", {data, size});
  const DWORD walked = platform::ForEachFileNote(path, [&](const platform::ElfNote& note) {
    // Copies, as callers must: the views last only during the call.
    std::string owner(note.owner), desc(note.desc);
    FUZZ_CHECK(owner.size() <= size && desc.size() <= size);
    return true;
  });
  FUZZ_CHECK(walked == ERROR_SUCCESS || walked == ERROR_BAD_EXE_FORMAT);

  std::string block;
  const DWORD read = platform::ReadVersionNoteFromFile(path, block);
  // The reader stops at the version note, so damage after it is no concern of its own.
  if (read == ERROR_SUCCESS) {
    QueryRecord(block);
  } else {
    FUZZ_CHECK(block.empty());
    FUZZ_CHECK(read == walked || read == ERROR_NOT_FOUND || read == ERROR_INVALID_DATA);
  }
  return 0;
}
