/*
 * Tests reading the version record that programs and libraries carry as an ELF note, from memory
 * and from the file, and looking up values in it. The test program itself is the main sample: its
 * own note is compared with the project version, and damaged copies of its file have to be refused
 * with the right error. The last test builds a record by hand, which shows its layout byte by
 * byte. The helpers at the top turn a record into the fixed block or a single text.
 */
#include "platform/version_note.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The link leads to the running executable, whatever the current folder is.
fs::path ProgramPath() { return fs::read_symlink("/proc/self/exe"); }

VS_FIXEDFILEINFO FixedOf(const std::string& block) {
  VS_FIXEDFILEINFO fixed{};
  // A lone backslash asks for the fixed block at the start of the record.
  auto raw = platform::QueryVersionValue(block, "\\");
  EXPECT_TRUE(raw.has_value());
  if (raw) std::memcpy(&fixed, raw->data(), sizeof fixed);
  return fixed;
}

std::string Text(const std::string& block, const std::string& key) {
  // The middle part is language 0x0409 followed by code page 0xFDE9, which is 65001, UTF-8.
  auto value = platform::QueryVersionValue(block, "\\StringFileInfo\\0409fde9\\" + key);
  // An absent key gives a marker text, so it cannot be mistaken for a key that is present with an
  // empty value.
  return value ? std::string(*value) : std::string("<absent>");
}

std::string ReadAll(const fs::path& path) {
  std::string bytes;
  // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
  return bytes;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  // A failure here leaves only this helper; the calling test carries on.
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
}

TEST(VersionNote, TheTestProgramCarriesTheProjectVersion) {
  unsigned v[4] = {};
  ASSERT_EQ(std::sscanf(QUORIN_TEST_PROJECT_VERSION, "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]), 4);

  std::string fromMemory;
  ASSERT_EQ(platform::ReadProgramVersionNote(fromMemory), ERROR_SUCCESS);
  std::string fromFile;
  ASSERT_EQ(platform::ReadVersionNoteFromFile(ProgramPath(), fromFile), ERROR_SUCCESS);
  EXPECT_EQ(fromMemory, fromFile);

  const VS_FIXEDFILEINFO fixed = FixedOf(fromFile);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, (v[0] << 16) | v[1]);
  EXPECT_EQ(fixed.dwFileVersionLS, (v[2] << 16) | v[3]);
  EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS);
  EXPECT_EQ(fixed.dwProductVersionLS, fixed.dwFileVersionLS);
  EXPECT_EQ(fixed.dwFileType, 1u);  // an application

  EXPECT_EQ(Text(fromFile, "FileVersion"), QUORIN_TEST_PROJECT_VERSION);
  EXPECT_EQ(Text(fromFile, "ProductVersion"), QUORIN_TEST_PROJECT_VERSION);
  EXPECT_EQ(Text(fromFile, "ProductName"), "QuorinLink");
  EXPECT_EQ(Text(fromFile, "CompanyName"), "Lumaric");
  EXPECT_EQ(Text(fromFile, "FileDescription"), "QuorinLink test version_note_test");
  EXPECT_EQ(Text(fromFile, "OriginalFilename"), ProgramPath().filename().string());
  EXPECT_NE(Text(fromFile, "LegalCopyright").find("Lumaric"), std::string::npos);
}

TEST(VersionNote, ALibraryReadsTheSameLoadedOrFromItsFile) {
  const fs::path path = platform::ProgramDir() / "module_test_versioned.so";
  std::string block;
  // Has to run before Load(): it shows that a library that exists on disk but is not loaded is
  // reported as missing.
  EXPECT_EQ(platform::ReadLoadedVersionNote(path, block), ERROR_MOD_NOT_FOUND);

  std::string fromFile;
  ASSERT_EQ(platform::ReadVersionNoteFromFile(path, fromFile), ERROR_SUCCESS);
  platform::Module module;
  ASSERT_EQ(module.Load(path), ERROR_SUCCESS) << module.ErrorText();
  ASSERT_EQ(platform::ReadLoadedVersionNote(path, block), ERROR_SUCCESS);
  EXPECT_EQ(block, fromFile);
  EXPECT_EQ(FixedOf(block).dwFileType, 2u);  // a library
  EXPECT_EQ(Text(block, "OriginalFilename"), "module_test_versioned.so");
  EXPECT_EQ(Text(block, "FileDescription"), "QuorinLink test library");

  // A valid library without a note gives "not found", not a format error. `block` still holds the
  // previous record, so the check after this also shows that it is cleared.
  EXPECT_EQ(
      platform::ReadVersionNoteFromFile(platform::ProgramDir() / "module_test_plain.so", block),
      ERROR_NOT_FOUND);
  EXPECT_TRUE(block.empty());
}

TEST(VersionNote, DamagedOrForeignFilesGiveAnError) {
  TempDir tmp;
  const std::string program = ReadAll(ProgramPath());
  ASSERT_GT(program.size(), 4096u);

  // Copied out with memcpy, since the string's bytes need not be aligned for the struct.
  Elf64_Ehdr header{};
  std::memcpy(&header, program.data(), sizeof header);
  // Gives a copy of the program in which only the ELF header is changed, so that each case breaks
  // one thing.
  auto withHeader = [&](auto change) {
    Elf64_Ehdr h = header;
    change(h);
    std::string bytes = program;
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
  };
  // Our note with a descriptor size that runs past its section.
  std::string longNote = program;
  // Seven bytes with the closing zero, which an ELF note counts in its name size.
  const std::string owner("Quorin\0", 7);
  // An ELF note has three 4-byte fields before its name: name size at -12, descriptor size at -8
  // and type at -4. The name size must be 7 and the type 1, both little-endian. The same text can
  // occur elsewhere in the program, for example as the literal above, so a match on the name alone
  // is not enough.
  auto isOurHeader = [&](std::size_t ownerAt) {
    return ownerAt >= 12 && std::memcmp(program.data() + ownerAt - 12, "\x07\0\0\0", 4) == 0 &&
           std::memcmp(program.data() + ownerAt - 4, "\x01\0\0\0", 4) == 0;
  };
  std::size_t ownerAt = program.find(owner);
  while (ownerAt != std::string::npos && !isOurHeader(ownerAt))
    ownerAt = program.find(owner, ownerAt + 1);
  ASSERT_NE(ownerAt, std::string::npos);
  const std::uint32_t huge = 0x7FFFFFF0;
  // Overwrites just the descriptor size. The ELF structure stays valid, which is why this case
  // expects "not found" where the others expect a format error.
  std::memcpy(longNote.data() + ownerAt - 8, &huge, sizeof huge);

  struct Case {
    const char* what;
    std::string bytes;
    DWORD expected;
  };
  // The offset in "section table past the end" lies 8 below the largest 64-bit value, so adding
  // the size of a table to it wraps round to a small number; a plain check of the sum against the
  // file size would let it pass.
  const std::vector<Case> cases = {
      {"empty file", "", ERROR_BAD_EXE_FORMAT},
      {"text file", "just some text, longer than an ELF header would be ................",
       ERROR_BAD_EXE_FORMAT},
      {"magic only",
       "\x7f"
       "ELF",
       ERROR_BAD_EXE_FORMAT},
      {"header only", program.substr(0, sizeof(Elf64_Ehdr)), ERROR_BAD_EXE_FORMAT},
      {"cut in half", program.substr(0, program.size() / 2), ERROR_BAD_EXE_FORMAT},
      {"last byte missing", program.substr(0, program.size() - 1), ERROR_BAD_EXE_FORMAT},
      {"32-bit class", withHeader([](Elf64_Ehdr& h) { h.e_ident[EI_CLASS] = ELFCLASS32; }),
       ERROR_BAD_EXE_FORMAT},
      {"big-endian", withHeader([](Elf64_Ehdr& h) { h.e_ident[EI_DATA] = ELFDATA2MSB; }),
       ERROR_BAD_EXE_FORMAT},
      {"section table past the end",
       withHeader([](Elf64_Ehdr& h) { h.e_shoff = ~Elf64_Off{0} - 8; }), ERROR_BAD_EXE_FORMAT},
      {"too many sections", withHeader([](Elf64_Ehdr& h) { h.e_shnum = 0xFFFF; }),
       ERROR_BAD_EXE_FORMAT},
      {"odd section header size", withHeader([](Elf64_Ehdr& h) { h.e_shentsize = 1; }),
       ERROR_BAD_EXE_FORMAT},
      {"note longer than its section", longNote, ERROR_NOT_FOUND},
  };
  for (const auto& c : cases) {
    const fs::path path = tmp / "sample";
    WriteAll(path, c.bytes);
    // Filled beforehand, so the check for an empty block shows that a failed read clears old
    // contents.
    std::string block = "stale";
    EXPECT_EQ(platform::ReadVersionNoteFromFile(path, block), c.expected) << c.what;
    EXPECT_TRUE(block.empty()) << c.what;
  }

  std::string block;
  EXPECT_EQ(platform::ReadVersionNoteFromFile(tmp / "missing", block), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(platform::ReadVersionNoteFromFile(tmp.path(), block), ERROR_BAD_EXE_FORMAT);
}

TEST(VersionNote, QueryAnswersTheRecordsValues) {
  // The layout is 52 bytes of fixed block, 4 bytes of language and code page, then keys and
  // values, each ended by a zero. Here that makes 52 + 4 + 34 = 90 bytes.
  std::string block(52, '\0');
  const std::uint32_t signature = VS_FFI_SIGNATURE;
  std::memcpy(block.data(), &signature, sizeof signature);
  block += std::string("\x09\x04\xe9\xfd", 4);  // language 0x0409, code page 65001
  // The explicit 34 keeps the embedded zeros. Of the last three, one ends the key "Comments", one
  // is its empty value and one is left over at the end.
  block += std::string("ProductName\0QuorinLink\0Comments\0\0\0", 34);

  struct Case {
    const char* query;
    std::optional<std::string> expected;
  };
  // An empty text means the key is there without a value, while nullopt means there is no such
  // key. Keys match without regard to case, but the language and code page have to be those of the
  // record: 040904b0 finds nothing.
  const std::vector<Case> cases = {
      {"\\", block.substr(0, 52)},
      {"\\VarFileInfo\\Translation", std::string("\x09\x04\xe9\xfd", 4)},
      {"\\StringFileInfo\\0409fde9\\ProductName", "QuorinLink"},
      {"\\STRINGFILEINFO\\0409FDE9\\productname", "QuorinLink"},
      {"\\StringFileInfo\\0409fde9\\Comments", ""},
      {"\\StringFileInfo\\040904b0\\ProductName", std::nullopt},
      {"\\StringFileInfo\\0409fde9\\CompanyName", std::nullopt},
      {"\\StringFileInfo\\0409fde9", std::nullopt},
      {"\\Other", std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = platform::QueryVersionValue(block, c.query);
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.query;
    if (value) {
      EXPECT_EQ(std::string(*value), *c.expected) << c.query;
    }
  }

  // Texts cut off inside the record end the search instead of running past it.
  for (std::size_t cut = 56; cut < block.size(); ++cut) {
    // Copied into a vector of exactly `cut` bytes, so that a read past the end leaves the
    // allocation and a memory checker can notice it; a view into `block` would hide that.
    const std::vector<char> bytes(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
    auto value = platform::QueryVersionValue(std::string_view(bytes.data(), bytes.size()),
                                             "\\StringFileInfo\\0409fde9\\Missing");
    EXPECT_FALSE(value.has_value()) << cut;
  }
  // 56 bytes, the fixed block and the translation, are the least a record needs. With 55 even the
  // fixed block is refused, although its 52 bytes are complete.
  EXPECT_FALSE(platform::QueryVersionValue(block.substr(0, 55), "\\").has_value());
}

}  // namespace
