#include "platform/version_note.h"

#include "platform/loaded_module.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

bool IsVersionNote(const ElfNote& note) {
  return note.owner == kQuorinNoteOwner && note.type == kVersionNoteType;
}

DWORD TakeBlock(std::optional<std::string_view> desc, std::string& block) {
  if (!desc) return ERROR_NOT_FOUND;
  if (desc->size() < kVersionFixedSize + kVersionTranslationSize) return ERROR_INVALID_DATA;
  block.assign(*desc);
  return ERROR_SUCCESS;
}

DWORD ReadFromMemory(const LoadedModule& module, std::string& block) {
  std::optional<std::string_view> desc;
  ForEachLoadedNote(module, [&](const ElfNote& note) {
    if (IsVersionNote(note)) desc = note.desc;
    return !desc;
  });
  return TakeBlock(desc, block);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The zero-ended text at pos, or nothing when the block ends first.
std::optional<std::string_view> TextAt(std::string_view block, std::size_t& pos) {
  std::size_t end = block.find('\0', pos);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view text = block.substr(pos, end - pos);
  pos = end + 1;
  return text;
}

// "llllcccc": the record's language and code page in hexadecimal.
std::string TranslationKey(std::string_view block) {
  auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(block[at])) |
           (static_cast<unsigned>(static_cast<unsigned char>(block[at + 1])) << 8);
  };
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned value : {word(kVersionFixedSize), word(kVersionFixedSize + 2)}) {
    for (int shift = 12; shift >= 0; shift -= 4) key += kHex[(value >> shift) & 0xF];
  }
  return key;
}

}  // namespace

DWORD ReadVersionNoteFromFile(const fs::path& path, std::string& block) {
  block.clear();
  std::string found;
  bool any = false;
  DWORD error = ForEachFileNote(path, [&](const ElfNote& note) {
    if (!IsVersionNote(note)) return true;
    found.assign(note.desc);  // the view lives only during the call
    any = true;
    return false;
  });
  if (error != ERROR_SUCCESS) return error;
  return TakeBlock(any ? std::optional<std::string_view>(found) : std::nullopt, block);
}

DWORD ReadLoadedVersionNote(const fs::path& path, std::string& block) {
  block.clear();
  auto module = LoadedModuleOfFile(path);
  if (!module) return ERROR_MOD_NOT_FOUND;
  return ReadFromMemory(*module, block);
}

DWORD ReadProgramVersionNote(std::string& block) {
  block.clear();
  return ReadFromMemory(ProgramModule(), block);
}

std::optional<std::string_view> QueryVersionValue(std::string_view block,
                                                  std::string_view subBlock) {
  if (block.size() < kVersionFixedSize + kVersionTranslationSize) return std::nullopt;
  if (subBlock == "\\") return block.substr(0, kVersionFixedSize);
  if (EqualsNoCase(subBlock, "\\VarFileInfo\\Translation")) {
    return block.substr(kVersionFixedSize, kVersionTranslationSize);
  }
  constexpr std::string_view kStrings = "\\StringFileInfo\\";
  if (!StartsWithNoCase(subBlock, kStrings)) return std::nullopt;
  std::string_view rest = subBlock.substr(kStrings.size());
  if (rest.size() < 10 || rest[8] != '\\' ||
      !EqualsNoCase(rest.substr(0, 8), TranslationKey(block))) {
    return std::nullopt;
  }
  const std::string_view wanted = rest.substr(9);
  std::size_t pos = kVersionFixedSize + kVersionTranslationSize;
  while (pos < block.size()) {
    auto key = TextAt(block, pos);
    if (!key || key->empty()) return std::nullopt;
    auto value = TextAt(block, pos);
    if (!value) return std::nullopt;
    if (EqualsNoCase(*key, wanted)) return value;
  }
  return std::nullopt;
}

}  // namespace platform
